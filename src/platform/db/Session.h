#pragma once

#include <QList>
#include <QString>

namespace platform::db {

class Database;

// The named connections of the process. Datasets name their connection ("Data_Base"); names compare
// without regard to case, so "data_base" and "Data_base" reach the same one.
class Session {
public:
    static Session& defaultSession();

    Database* findDatabase(const QString& name) const;
    // Raises a DataSetError when no connection has that name.
    Database& database(const QString& name) const;

    void add(Database* database);
    void remove(Database* database);

private:
    QList<Database*> m_databases;
};

} // namespace platform::db
