#pragma once

// The embedded ERP database: creating and opening its files and installing the server side (the ERP's
// routines and packages as SQLite functions) on a connection. Hosts and tests link `erpdb_core`; the plug-in
// never does: it receives an open connection from its host.

#include <QString>
#include <optional>
#include <stdexcept>

struct sqlite3;

namespace erpdb {

// Every failure of this library. `what()` is the Portuguese message for the user; `engineText()` keeps the
// engine's own text (empty when the failure did not come from SQLite).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, const QString& engineText = {});
    QString message() const { return m_message; }
    QString engineText() const { return m_engineText; }

private:
    QString m_message;
    QString m_engineText;
};

enum class DataSet {
    Empty, // the schema and the fixed rows (schemas, DUAL, sequence definitions), no registers
    Demo,  // the demo companies, registers, settings and sample supply files
};

// The RAII owner of one connection to an ERP database file. Closing it frees the connection's package state.
class Connection {
public:
    Connection() = default;
    explicit Connection(sqlite3* db) : m_db(db) {}
    ~Connection();
    Connection(Connection&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }
    // Gives up ownership; the caller closes the handle.
    sqlite3* release();
    void close();

    // Runs one or more statements without results; throws Error with the engine's text on failure.
    void exec(const QString& sql) const;
    // First column of the first row of a query, as text (null as an empty text). For tools and tests.
    QString scalar(const QString& sql) const;

    void setUser(const QString& user) const;
    void setCompany(std::optional<int> company) const;
    void setRestrictions(bool noInsert, bool noUpdate, bool noDelete) const;
    void setClockOffset(double days) const;

private:
    sqlite3* m_db = nullptr;
};

// Creates `path` with the schema and the chosen rows. Refuses an existing file. The demo set also creates the
// folder "epta" beside the database, copies the sample supply files into it and points the integration's
// settings at it.
void createDatabase(const QString& path, DataSet dataSet);

// Opens an existing database file: WAL journal, busy timeout of 5000 ms, foreign keys on, server side
// installed. Refuses a missing file (it would otherwise be created empty); a file that is no ERP database,
// one that cannot be written (a read-only disk) and one another program holds are each refused with words of
// their own.
Connection openDatabase(const QString& path);

// The wording VELDA.PKG_ERRO.MENSAGEM_ERRO gives an engine's error text (the text itself when it has none):
// for a host that reports an error where no connection can word it, before the plug-in runs or without the
// routines.
QString wordEngineError(const QString& raw);

// Registers every routine and package of the ERP on the connection and creates the connection's temporary
// objects. Safe to call more than once: the connection keeps its package state.
void installServerSide(sqlite3* db);

// Package state of the connection, as the host sets it for its user. Throw Error when the server side is not
// installed on `db`.
void setUser(sqlite3* db, const QString& user);
void setCompany(sqlite3* db, std::optional<int> company);
void setRestrictions(sqlite3* db, bool noInsert, bool noUpdate, bool noDelete);
// Moves the connection's SYSDATE by `days` from the machine's local clock (tests of dates).
void setClockOffset(sqlite3* db, double days);

// A readable account of what a database holds (companies, settings, mappings, plates, imports, row counts),
// in Portuguese; what `erpdb show` prints.
QString describeDatabase(sqlite3* db);

} // namespace erpdb
