#pragma once

#include <QString>
#include <stdexcept>

namespace platform::db {

// An error the database engine reported. what() is the engine's own text, unchanged, so the error
// dialog can hand it to the server for wording; the statement is kept for the technical details.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& engineMessage, int engineCode = 0, const QString& statement = {},
                  const QString& sqlState = {})
        : std::runtime_error(engineMessage.toStdString()), m_message(engineMessage), m_code(engineCode),
          m_statement(statement), m_sqlState(sqlState) {}

    const QString& message() const { return m_message; }
    int engineCode() const { return m_code; }
    const QString& statement() const { return m_statement; }
    // The engine could not use a file it needs (cannot open, not a database, damaged, read-only, full, an
    // input/output error), as opposed to refusing the statement itself.
    bool isFileError() const {
        switch (m_code & 0xff) {
        case 8:  // read-only
        case 10: // input/output error
        case 11: // damaged
        case 13: // disk full
        case 14: // cannot open
        case 26: // not a database
            return true;
        default:
            return false;
        }
    }
    // The five-character SQLSTATE of a driver that reports one (ODBC); empty otherwise.
    const QString& sqlState() const { return m_sqlState; }

private:
    QString m_message;
    int m_code;
    QString m_statement;
    QString m_sqlState;
};

// Misuse of a dataset or a value that does not convert (wrong state, unknown field, bad number).
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform::db
