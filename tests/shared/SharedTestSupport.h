#pragma once

#include "erpdb/DataSetBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Param.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace sharedtest {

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

// Sets (or removes) an environment variable for the life of the object and puts the old state back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// A fresh ERP database file with the schema only, the host's connection on it (the builder's), and the
// library's "Data_Base" attached to that handle with its statements traced.
class ErpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")));
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        db->attach({QStringLiteral("sqlite3"), data->handle()});
        db->setTraceHandler(log.handler());
    }
    void TearDown() override {
        // The host's connection outlives the library's hold on it.
        db.reset();
        data.reset();
    }

    testsupport::TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<platform::db::Database> db;
    StatementLog log;
};

} // namespace sharedtest
