#pragma once

#include <QString>
#include <optional>

namespace platform::db {
class Connection;
}

// What the database holds of the imports of one company: their states and line counts, for the log and the
// reports, and, for the folder watcher, the import a file may already be in. Every read throws the database's
// error as it comes: a question the database did not answer is never taken for "no such import".
class ImportLookup {
public:
    ImportLookup(platform::db::Connection& db, int company);

    struct Import {
        qlonglong key = 0;
        QString state;
        qlonglong lines = 0;
        qlonglong linesWithMessages = 0;
        qlonglong processed = 0;
        // The stored copy of the file loaded last; none while a load has not finished storing it (or when it
        // was not read).
        std::optional<QString> copy;

        // "Importação 42: situação I, linhas 14, com erro 0, processadas 0"
        QString summary() const;
    };

    enum class Copy { Read, Skip };
    // Import `key` of the company, if there is one; its file's copy (which may be large) only when asked.
    std::optional<Import> byKey(qlonglong key, Copy copy = Copy::Read) const;
    // The newest import of the company that holds a file of `path`'s name and extension with the text
    // `storedText` (the copy every finished load keeps), if there is one.
    std::optional<Import> holding(const QString& path, const QString& storedText) const;

    // Stores `storedText` as the copy of import `key`'s file, committed on its own.
    void keepCopy(qlonglong key, const QString& storedText);

private:
    platform::db::Connection& m_db;
    int m_company;
};
