#include "SupplyImporter.h"

#include "Afterwards.h"
#include "EptaStatements.h"
#include "ItemFields.h"
#include "SupplyFileReader.h"
#include "platform/db/RegionalSettings.h"
#include "platform/db/UpdateSql.h"
#include "shared/SharedRoutines.h"

namespace epta {

using platform::db::Query;

SupplyImporter::SupplyImporter(Query& items, const SupplyLineValidator::Parameters& parameters,
                               QObject* parent)
    : QObject(parent), m_items(items), m_validator(parameters) {}

void SupplyImporter::setUpItems(Query& items, platform::db::UpdateSql& update,
                                std::function<double()> importId) {
    items.setName(QStringLiteral("qryImportacaoItem"));
    items.sql().setLines(EptaStatements::itens());
    // An import may hold hundreds of thousands of lines: the dataset holds a few pages of them at a time.
    items.setRowWindow(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM"));
    update.insertSql().setLines(EptaStatements::itemInsert());
    update.modifySql().setLines(EptaStatements::itemModify());
    update.deleteSql().setLines(EptaStatements::itemDelete());
    items.setUpdateObject(&update);
    items.setCachedUpdates(true);
    items.afterInsert = [importId = std::move(importId)](Query& item) {
        item.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM"))
            .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM")));
        item.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
    };
    // No transaction: every line is committed by the connection on its own.
    items.afterPost = [](Query& item) {
        item.applyUpdates();
        item.commitUpdates();
    };
}

bool SupplyImporter::validateCurrent() {
    return validate(ItemFields(m_items));
}

bool SupplyImporter::validate(const ItemFields& fields) {
    const QStringList entries = m_validator.check(fields.line());
    if (!m_items.isEditing())
        m_items.edit();
    fields.message().setAsString(SupplyLineValidator::message(entries));
    m_items.post();
    return entries.isEmpty();
}

namespace {

constexpr qsizetype kWarningBlock = 2000;

// The period and the plates of a file's lines, read from their text: what the warnings look up at once.
// A line whose moment does not read is left out (the load stops at it anyway). The moments are compared as
// dates and times of day: only the period's ends become date-times.
std::tuple<QDateTime, QDateTime, QSet<QString>> periodAndPlates(const QStringList& lines) {
    const platform::db::RegionalSettings& regional = platform::db::RegionalSettings::current();
    std::optional<std::pair<QDate, QTime>> from, to;
    QSet<QString> plates;
    for (const QString& line : lines) {
        plates.insert(SupplyFileReader::slice(line, 5, 7).remove(QLatin1Char(' ')));
        const auto moment = regional.parseDateAndTime(
            SupplyFileReader::slice(line, 81, 10) + QLatin1Char(' ') + SupplyFileReader::slice(line, 91, 8));
        if (!moment)
            continue;
        from = !from || *moment < *from ? moment : from;
        to = !to || *moment > *to ? moment : to;
    }
    const auto dateTime = [](const std::optional<std::pair<QDate, QTime>>& moment) {
        return moment ? QDateTime(moment->first, moment->second) : QDateTime();
    };
    return {dateTime(from), dateTime(to), plates};
}

} // namespace

bool SupplyImporter::warnCurrent(int number, int place, const SupplyFacts& facts) {
    if (!m_warnings)
        return false;
    const QStringList found = m_warnings->check(facts, place);
    if (!found.isEmpty())
        emit lineWithWarnings(number, found);
    return !found.isEmpty();
}

bool SupplyImporter::load(const QStringList& lines) {
    qsizetype next = 0;
    return load([&](QString& line) {
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    });
}

bool SupplyImporter::load(const std::function<bool(QString&)>& nextLine) {
    bool passed = true;
    m_items.disableControls();
    const Afterwards enable([this] { m_items.enableControls(); });
    m_warnings.reset();
    if (m_warningsEnabled)
        m_warnings = std::make_unique<SupplyWarnings>(
            m_items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat(), m_warningOptions);
    const SupplyFactsReader facts(m_items);
    const ItemFields fields(m_items);
    // The lines the import held before the load come first in its order; the dataset lets go of each new
    // line once stored, so its row is not the line's place.
    const int held = m_items.recordCount();
    for (int row = 0; m_warnings && row < held; ++row)
        m_warnings->remember(facts.at(row), row + 1);
    m_summary = {};
    // The file comes in blocks: what the warnings need of the other imports is read once for each block's
    // period and plates, and no more than a block of text is held at a time.
    int number = 0;
    QStringList block;
    QString next;
    bool more = true;
    while (more) {
        block.clear();
        // Nothing past the layout is read, and a line may be far longer (up to SupplyFileShape's limit): the
        // block keeps only the layout's part of each line, so it holds no more for a file of long lines.
        while (block.size() < kWarningBlock && (more = nextLine(next)))
            block.append(next.size() > SupplyFileReader::kLineWidth ? next.left(SupplyFileReader::kLineWidth)
                                                                    : next);
        if (block.isEmpty())
            break;
        if (m_warnings) {
            // Noted first: how far back a plate's history is read depends on what its lines weigh.
            m_warnings->foresee(block, held + number + 1);
            const auto [from, to, plates] = periodAndPlates(block);
            m_warnings->prepare(from, to, plates);
        }
        for (const QString& line : std::as_const(block)) {
            ++number;
            emit lineStarted(number, SupplyFileReader::customIdentifier(line));
            m_items.append();
            fields.setFromLine(line);
            const bool valid = validate(fields);
            if (!valid) {
                passed = false;
                emit lineWithMessages(number, fields.message().asString());
            }
            const SupplyFacts stored = facts.at(m_items.currentRow());
            const bool warned = warnCurrent(number, held + number, stored);
            m_summary.add(stored.product, stored.quantity, stored.total, !valid, warned);
            emit lineDone(number);
            if (!m_items.isEditing())
                m_items.edit();
            m_items.post();
            // The line is stored and committed: the dataset need not hold it (it is reopened after the load).
            m_items.releaseWrittenRecords();
        }
    }
    emit finished(passed);
    return passed;
}

bool SupplyImporter::validateAll() {
    bool passed = true;
    m_warnings.reset();
    if (m_warningsEnabled) {
        m_warnings = std::make_unique<SupplyWarnings>(
            m_items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat(), m_warningOptions);
        m_warnings->prepareFor(m_items);
    }
    const SupplyFactsReader facts(m_items);
    const ItemFields fields(m_items);
    int number = 0;
    for (m_items.first(); !m_items.eof(); m_items.next()) {
        ++number;
        if (!validate(fields))
            passed = false;
        warnCurrent(number, m_items.currentRow() + 1, facts.at(m_items.currentRow()));
        emit lineDone(number);
    }
    emit finished(passed);
    return passed;
}

} // namespace epta
