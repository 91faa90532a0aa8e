#pragma once

#include <QString>
#include <optional>

namespace platform::db {
class Connection;
}

// What the database holds of the imports of one company that a watched file may already be in, read through
// the host's connection. Every read throws the database's error as it comes: a question the database did not
// answer is never taken for "no such import".
class ImportLookup {
public:
    ImportLookup(platform::db::Connection& db, int company);

    struct Import {
        qlonglong key = 0;
        QString state;
        qlonglong lines = 0;
        qlonglong linesWithMessages = 0;
        qlonglong processed = 0;
        // The stored copy of the file loaded last; none while a load has not finished storing it.
        std::optional<QString> copy;
    };

    // Import `key` of the company, if there is one.
    std::optional<Import> byKey(qlonglong key) const;
    // The newest import of the company that holds a file of `path`'s name and extension with the text
    // `storedText` (the copy every finished load keeps), if there is one.
    std::optional<Import> holding(const QString& path, const QString& storedText) const;

    // Stores `storedText` as the copy of import `key`'s file, committed on its own.
    void keepCopy(qlonglong key, const QString& storedText);

private:
    platform::db::Connection& m_db;
    int m_company;
};
