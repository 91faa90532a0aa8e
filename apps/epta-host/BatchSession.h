#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
namespace platform::db {
class Connection;
}

// Drives the integration's screens without a display, as a clerk would: for each supply file it adds an
// import on the main screen, loads the file in the detail screen (answering its file dialog), processes the
// import when asked and every line passed, prints the progress log and the import's key, state and line
// counts, and leaves the screen. The answers are given to the very windows the plug-in shows.
class BatchSession {
public:
    // `db` is the host's connection as the database layer reaches it (the embedded engine or ODBC).
    BatchSession(platform::db::Connection& db, bool process);

    // Runs one file; answers whether the import ended in 'I' (or 'R' when processing was asked).
    bool importFile(const QString& path);

private:
    void respond();
    void runDetail(QWidget* detail);
    void report(QWidget* detail);

    platform::db::Connection& m_db;
    bool m_process;
    QString m_path;
    bool m_detailHandled = false;
    bool m_ok = false;
};
