/*
 * Looks up connections by name in a list of pointers that it neither creates nor deletes, so a
 * connection has to be removed before it is destroyed.
 */
#include "Session.h"

#include "Database.h"
#include "DbError.h"

namespace platform::db {

Session& Session::defaultSession() {
    static Session session;
    return session;
}

Database* Session::findDatabase(const QString& name) const {
    for (Database* db : m_databases)
        if (db->databaseName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

Database& Session::database(const QString& name) const {
    // With no name from either side, exactly one registered connection will do; none or several
    // raise the error.
    if (name.isEmpty() && m_defaultName.isEmpty()) {
        if (m_databases.size() == 1)
            return *m_databases.first();
        throw DataSetError(QStringLiteral("Nenhuma conexão padrão definida; informe o banco de dados."));
    }
    const QString& wanted = name.isEmpty() ? m_defaultName : name;
    if (Database* db = findDatabase(wanted))
        return *db;
    throw DataSetError(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(wanted));
}

// Only the pointer is checked for duplicates: of two connections with equal names, the one added
// first is found.
void Session::add(Database* database) {
    if (!m_databases.contains(database))
        m_databases.append(database);
}

void Session::remove(Database* database) {
    m_databases.removeAll(database);
}

} // namespace platform::db
