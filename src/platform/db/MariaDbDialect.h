#pragma once

#include "SqlDialect.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace platform::db {

// MariaDB in Oracle mode (sql_mode=ORACLE): it takes the ERP's SQL and PL/SQL nearly as written. This pass
// mends the few forms it refuses, on tokens, so literals, quoted names and comments are never touched:
//   DELETE table                    -> DELETE FROM table
//   USER used as a value            -> SUBSTRING_INDEX(USER(), '@', 1)   (the login's name, as on Oracle)
//   SCHEMA.PACKAGE.ROUTINE as value -> SCHEMA.PACKAGE.ROUTINE()   (the database's packages, see load)
//   SET ROLE r IDENTIFIED BY p      -> SET ROLE r   (MariaDB's roles have no password: the login is granted
//                                                    the role, so its password is Oracle's alone)
// Anything else goes as it is, and the server's own error reaches the user. Anonymous blocks run on the
// server as one statement.
class MariaDbDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("MariaDB"); }
    // Reads the database's packages ("SCHEMA.PACKAGE") from its catalog.
    void load(const CatalogQuery& query) override;
    const TranslatedStatement& translate(const QString& oracleSql) override;

    // Packages whose routines may be called without parentheses, "SCHEMA.PACKAGE", compared without regard
    // to case. Changing them forgets every cached translation.
    void setPackages(const QStringList& packages);
    // Without the cache (tests).
    TranslatedStatement translateUncached(const QString& oracleSql) const;

    static constexpr int kMaxCachedTranslations = 4096;

private:
    QSet<QString> m_packages; // upper case
    QHash<QString, std::shared_ptr<const TranslatedStatement>> m_cache;
};

} // namespace platform::db
