#pragma once

#include "platform/db/Database.h"
#include "platform/db/Param.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// One statement as the driver's trace saw it, with its parameters as "NAME=value" texts.
struct TracedStatement {
    QString sql;
    QStringList params;
    QList<platform::db::ParamKind> kinds;
};

// Records every statement a connection runs.
class StatementLog {
public:
    platform::db::TraceHandler handler() {
        return [this](const QString& sql, const platform::db::ParamList& params) {
            TracedStatement s{sql, {}, {}};
            for (int i = 0; i < params.count(); ++i) {
                s.params << params.at(i).name() + QLatin1Char('=') + params.at(i).value().toString();
                s.kinds << params.at(i).kind();
            }
            statements << s;
        };
    }
    QStringList sqls() const {
        QStringList out;
        for (const auto& s : statements)
            out << s.sql;
        return out;
    }
    void clear() { statements.clear(); }

    QList<TracedStatement> statements;
};

} // namespace testsupport
