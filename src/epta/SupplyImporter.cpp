/*
 * Stores supply lines as records of a dataset, one by one, and writes the validator's messages
 * into each. setUpItems() has to prepare the query before a load, since its events give a new
 * record its keys and write it at each post. load() appends a record, fills it and leaves the
 * check and the first post to validateCurrent(); validateAll() repeats that check over the records
 * the dataset holds. Progress goes out through signals.
 */
#include "SupplyImporter.h"

#include "EptaStatements.h"
#include "SupplyFileReader.h"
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
    update.insertSql().setLines(EptaStatements::itemInsert());
    update.modifySql().setLines(EptaStatements::itemModify());
    update.deleteSql().setLines(EptaStatements::itemDelete());
    items.setUpdateObject(&update);
    items.setCachedUpdates(true);
    // importId is called at each insert and not at set-up, so the import's id may become known
    // later.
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
    const QStringList entries = m_validator.check(SupplyLine::of(m_items));
    // load() comes here with a record just appended, validateAll() with one that may only be read.
    if (!m_items.isEditing())
        m_items.edit();
    m_items.fieldByName(QStringLiteral("MENSAGEM_ERRO")).setAsString(SupplyLineValidator::message(entries));
    m_items.post();
    return entries.isEmpty();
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
    // Gives the controls back also when a line, the check or the database throws.
    struct Enable {
        Query& q;
        ~Enable() { q.enableControls(); }
    } enable{m_items};
    int number = 0;
    QString line;
    while (nextLine(line)) {
        ++number;
        emit lineStarted(number, SupplyFileReader::customIdentifier(line));
        m_items.append();
        for (const auto& [column, text] : SupplyFileReader::fields(line))
            m_items.fieldByName(column).setAsString(text);
        if (!validateCurrent()) {
            passed = false;
            emit lineWithMessages(number, m_items.fieldByName(QStringLiteral("MENSAGEM_ERRO")).asString());
        }
        emit lineDone(number);
        // A receiver of the signals may have left the record in edit already. The post runs
        // afterPost once more.
        if (!m_items.isEditing())
            m_items.edit();
        m_items.post();
        // The line is stored and committed: the dataset need not hold it (it is reopened after the load).
        m_items.releaseWrittenRecords();
    }
    emit finished(passed);
    return passed;
}

bool SupplyImporter::validateAll() {
    bool passed = true;
    int number = 0;
    for (m_items.first(); !m_items.eof(); m_items.next()) {
        ++number;
        // A record with messages does not end the loop: the rest still get theirs.
        if (!validateCurrent())
            passed = false;
        emit lineDone(number);
    }
    emit finished(passed);
    return passed;
}

} // namespace epta
