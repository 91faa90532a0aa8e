#pragma once

#include <QString>
#include <functional>

namespace platform::db {
class Connection;
}

// Processes an import that is already loaded, without its screen, as the detail screen's "&Processar" does:
// the server's processing block for the import, then the header's state 'R', with the screen's lines in the
// log (the count of supplies other imports already hold among them, which the screen puts in its question).
// The server refuses an import with a line already processed or a line with a message, leaving it as it was.
class ImportProcessor {
public:
    explicit ImportProcessor(platform::db::Connection& db);

    // Processes import `importKey`; every step is told through `log`. Answers the failure's line (the
    // screen's "Falha no Processamento, Erro: " and the database's text), empty when the import was
    // processed.
    QString process(qlonglong importKey, const std::function<void(const QString&)>& log);

private:
    platform::db::Connection& m_db;
};
