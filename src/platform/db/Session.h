#pragma once

#include <QList>
#include <QString>

namespace platform::db {

class Database;

// The named connections of the process. Datasets name their connection; names compare without regard
// to case, so "main_db" and "Main_DB" reach the same one. A dataset that names none uses the default
// connection: the one named through setDefaultDatabaseName, or, while no name is set, the only one.
class Session {
public:
    static Session& defaultSession();

    Database* findDatabase(const QString& name) const;
    // An empty name is the default connection. Raises a DataSetError when there is no such connection.
    Database& database(const QString& name) const;

    const QString& defaultDatabaseName() const { return m_defaultName; }
    void setDefaultDatabaseName(const QString& name) { m_defaultName = name; }

    void add(Database* database);
    void remove(Database* database);

private:
    QList<Database*> m_databases;
    QString m_defaultName;
};

} // namespace platform::db
