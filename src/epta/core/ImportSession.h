#pragma once

#include "ImportState.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

namespace platform::db {
class Query;
}

namespace epta {

class ImportDialogue;
class ImportHeader;
class SupplyImporter;

// One import worked on as the integration does it, without a screen: loading a supply file into it (the
// overwrite rules, the old lines deleted, the reader, the line checks and warnings, the summary, 'P' or
// 'I'), checking its lines again, processing it or undoing its processing. It works on the import's header
// and on the import's item dataset as its owner keeps them, asks and tells through an ImportDialogue, and
// reads the integration's settings from the parameter datasets it is given.
class ImportSession {
public:
    // The parameter datasets, open, that the checks of a line read (either may be null: nothing is set).
    struct Settings {
        platform::db::Query* parametros = nullptr;     // qryParametros
        platform::db::Query* deParaProdutos = nullptr; // qryDeParaProdutos
    };

    // What the session does beyond the checks that decide a line.
    struct Options {
        // Whether loads, passes and openings look for the warnings. Always on in the product; a benchmark
        // turns them off to measure what they cost a load.
        bool warnings = true;
        // Whether they weigh each supply's consumption, litres, odometer's advance, price and material (on in
        // the product; a benchmark turns them off to measure what they cost).
        bool consumptionWarnings = true;
        // Whether a load ends by reading the import's lines into the item dataset again, for a screen that
        // shows them. Reading them costs a long file as much again as a good part of its load; the command
        // line reports from the database and turns it off.
        bool linesReadAfterLoad = true;
    };

    // `items` is the import's item dataset, prepared by SupplyImporter::setUpItems over the header's key.
    ImportSession(ImportHeader& header, platform::db::Query& items, const Settings& settings,
                  ImportDialogue& dialogue);
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    const Options& options() const { return m_options; }
    void setOptions(const Options& options) { m_options = options; }

    // The stored state, taken as processed while a line of the import carries a requisition.
    ImportState state() const;

    // Before a file is chosen: the header's pending changes are written and the header put into edit, and the
    // log is cleared.
    void prepareLoad();

    enum class LoadOutcome {
        Imported, // every line read and valid: the import reads 'I'
        Pending,  // a line failed, the file could not be read, or a load was declined: 'P'
        Refused   // the import is not pending and its lines may not be replaced: nothing changed
    };
    // Loads the supply file at `path` into the import. An error that kept the file from being read at all is
    // raised again once the import is closed as a failed load (its text is in no log line: the caller shows
    // it as it shows errors).
    LoadOutcome load(const QString& path);

    // Deletes every line of the import. Outside the pending state it warns and answers false with no error;
    // a delete the database refuses answers false and hands its error to `failure`.
    bool deleteLines(std::exception_ptr& failure);

    // Checks every line of the import again ("&Validar Erros"); answers whether every line passed. A database
    // error ends the pass after the header is saved as pending and is raised again.
    bool validateAll();
    // Checks the current line of the item dataset, writes its message and stores it; answers whether it
    // passed.
    bool validateCurrent();

    enum class ProcessOutcome { Declined, Done, Failed };
    // Processes the import, or undoes its processing, as its state offers, once confirmed. A failure is told
    // in the log only and the import keeps its state.
    ProcessOutcome processOrUndo();

    // Looks for the warnings of every line of the import (finds none while the options turn them off).
    void lookForWarnings();
    // The warnings of the import's lines, by item key, as the last opening, load or check found them.
    const QHash<qint64, QStringList>& warnings() const { return m_warnings; }

    // Closes the item dataset and opens it again on the import's lines.
    void reopenItems();

    // The error's whole text, a database error worded as the error dialog words it, its own text kept.
    static QString errorText(const std::exception& error);
    static QString errorText(const std::exception_ptr& error);

private:
    std::unique_ptr<SupplyImporter> importer(bool logLines);
    void logWarningCount(int lines);

    ImportHeader& m_header;
    platform::db::Query& m_items;
    Settings m_settings;
    ImportDialogue& m_dialogue;
    Options m_options;
    // The item dataset does not hold the import's lines: a load left them unread (linesReadAfterLoad off).
    bool m_itemsStale = false;
    QHash<qint64, QStringList> m_warnings;
};

} // namespace epta
