#pragma once

#include "LoadSummary.h"
#include "SupplyLineValidator.h"
#include "SupplyWarnings.h"

#include <QObject>

namespace platform::db {
class UpdateSql;
}
#include <QStringList>
#include <functional>
#include <memory>

namespace epta {

class ItemFields;

// Loads supply lines into one import and checks them, on the import's item dataset as setUpItems
// prepares it. Reports each line through its signals.
class SupplyImporter : public QObject {
    Q_OBJECT
public:
    SupplyImporter(platform::db::Query& items, const SupplyLineValidator::Parameters& parameters,
                   QObject* parent = nullptr);

    // Prepares the item dataset of one import (parameter ID_IMPORTACAO_DADOS_EPTA) over its statements: a
    // new record takes its key from the item sequence and `importId()` as its import, every posted record is
    // written and committed at once, and the open dataset holds only a window of pages of its rows.
    static void setUpItems(platform::db::Query& items, platform::db::UpdateSql& update,
                           std::function<double()> importId);

    // Appends one record per line with the file's fields, checks it and stores it with its message.
    // Answers whether every line passed. A database error ends the load and propagates; the lines stored
    // before it stay.
    // The dataset keeps none of the lines it stored.
    bool load(const QStringList& lines);
    // The same, the lines taken one at a time from `nextLine` (false when none is left).
    bool load(const std::function<bool(QString&)>& nextLine);
    // Checks every record of the open item dataset again, from the first; answers whether every one passed.
    // A database error ends the pass and propagates.
    bool validateAll();
    // Checks the current record, writes its message and posts it; answers whether it passed.
    bool validateCurrent();

    // The warnings of the lines the last load or pass went through (a load also takes note of the lines
    // the import held before it, so a repetition of one of them is named). Null before either, and while
    // warnings are off.
    const SupplyWarnings* warnings() const { return m_warnings.get(); }
    // What the last load brought in.
    const LoadSummary& summary() const { return m_summary; }

    // Whether this importer's loads and passes look for warnings (on unless turned off).
    void setWarningsEnabled(bool enabled) { m_warningsEnabled = enabled; }
    bool warningsEnabled() const { return m_warningsEnabled; }
    // Which warnings they look for.
    void setWarningOptions(const SupplyWarnings::Options& options) { m_warningOptions = options; }

signals:
    // Line `number` (from 1) begins; `identifier` is its custom identifier as the file has it.
    void lineStarted(int number, const QString& identifier);
    // Line `number` failed a check; `message` is what its MENSAGEM_ERRO holds.
    void lineWithMessages(int number, const QString& message);
    // Line `number` carries warnings, which never make it fail; reported after its messages.
    void lineWithWarnings(int number, const QStringList& warnings);
    // Line `number` was checked (it is stored, or about to be stored a second time during a load).
    void lineDone(int number);
    // Every line was gone through; `passed` when none carries a message.
    void finished(bool passed);

private:
    bool validate(const ItemFields& fields);
    // Looks for the warnings of the current record (`facts`, line `number` of the file, `place` in the
    // import's order) and reports them; answers whether it has any.
    bool warnCurrent(int number, int place, const SupplyFacts& facts);

    platform::db::Query& m_items;
    SupplyLineValidator m_validator;
    bool m_warningsEnabled = true;
    SupplyWarnings::Options m_warningOptions;
    std::unique_ptr<SupplyWarnings> m_warnings;
    LoadSummary m_summary;
};

} // namespace epta
