#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace erpdb::detail {

// What the ERP's Oracle text needs to run on MariaDB in its Oracle mode (sql_mode=ORACLE), which takes most
// of it as it is. Each substitution has a name and says what Oracle does instead; every one is applied to
// every statement, in order, and a statement may become several (or stay as it is).
class MariaDbSubstitutions {
public:
    struct Substitution {
        const char* name;
        // What Oracle does, which MariaDB cannot.
        const char* oracleDoes;
        // The statements that take the place of one; the statement itself, alone, when it does not apply.
        std::function<QStringList(const QString&)> rewrite;
    };

    static const std::vector<Substitution>& list();

    // The statements MariaDB runs for one Oracle statement.
    static QStringList apply(const QString& statement);
};

} // namespace erpdb::detail
