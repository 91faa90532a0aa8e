/*
 * Installs the ERP's schemas on a database server reached through ODBC, and drops them again.
 * createServerDatabase first asks the server which of the schemas it has, then runs the built-in
 * scripts in their fixed order, with names mapped by SchemaNames and statements rewritten for
 * MariaDB. Demo rows follow in one transaction, and the sequences move after them because their
 * target is read from the rows. An Error on the way drops the schemas found under those names and
 * is then passed on to the caller.
 */
#include "DemoData.h"
#include "MariaDbSubstitutions.h"
#include "OdbcLink.h"
#include "Schema.h"
#include "SchemaNames.h"
#include "SqlPlusScript.h"
#include "erpdb/ServerDb.h"

#include <QFile>
#include <QRegularExpression>

namespace erpdb {

using namespace detail;

namespace {

// The statements the server runs for one statement of the Oracle text.
QStringList forServer(const OdbcLink& link, const QString& statement) {
    return link.isMariaDb() ? MariaDbSubstitutions::apply(statement) : QStringList{statement};
}

// The ERP's schemas the server already has.
QStringList existingSchemas(OdbcLink& link, const SchemaNames& names) {
    const QStringList wanted = names.schemas();
    QStringList markers;
    std::vector<SqlValue> values;
    for (const QString& schema : wanted) {
        markers << QStringLiteral("?");
        values.emplace_back(schema);
    }
    // MariaDB may keep a schema's name in another case, so it is upper-cased for the comparison
    // and in the result. Oracle already lists unquoted user names in upper case.
    const QString query = link.isMariaDb()
                              ? QStringLiteral("SELECT UPPER(SCHEMA_NAME) FROM INFORMATION_SCHEMA.SCHEMATA "
                                               "WHERE UPPER(SCHEMA_NAME) IN (%1)")
                              : QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE USERNAME IN (%1)");
    QStringList found;
    for (const QStringList& row : link.rows(query.arg(markers.join(QStringLiteral(", "))), values))
        found << row.value(0);
    found.sort();
    return found;
}

// Stops at the first statement that fails. The new error says in `where` which script or schema
// was being handled and keeps the server's own text apart in engineText.
void run(OdbcLink& link, const QString& statement, const QString& where) {
    for (const QString& each : forServer(link, statement)) {
        try {
            link.execute(each);
        } catch (const Error& error) {
            throw Error(QStringLiteral("Falha ao instalar o banco de dados do ERP no servidor (%1): %2")
                            .arg(where, error.message()),
                        error.engineText());
        }
    }
}

void insertRows(OdbcLink& link, const std::vector<DemoTable>& tables, const SchemaNames& names) {
    for (const DemoTable& table : tables) {
        QStringList markers;
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            markers << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(names.apply(table.name), table.columns.join(QStringLiteral(", ")),
                                        markers.join(QStringLiteral(", ")));
        for (const auto& row : table.rows) {
            try {
                link.execute(insert, row);
            } catch (const Error& error) {
                throw Error(QStringLiteral("Falha ao gravar os dados de demonstração em %1: %2")
                                .arg(table.name, error.message()),
                            error.engineText());
            }
        }
    }
}

// Rows written with their own keys: each sequence is moved past the highest key of the table it feeds, so the
// first value it hands out is free. Drawing values is the one way every server moves a sequence alike.
void moveSequencesPastKeys(OdbcLink& link, const SchemaNames& names) {
    for (const SequenceDefinition& sequence : sequenceDefinitions()) {
        const QString highest = link.rows(QStringLiteral("SELECT MAX(%1) FROM %2")
                                              .arg(QLatin1String(sequence.keyColumn),
                                                   names.apply(QLatin1String(sequence.keyTable))))
                                    .value(0)
                                    .value(0);
        // MAX over an empty table still answers one row, holding null; its sequence is left where
        // it stands.
        if (highest.isNull())
            continue;
        const double key = highest.toDouble();
        // With a highest key of 7 and a new sequence counting 1, 2, 3, the loop draws seven times,
        // stops at 7, and the next caller gets 8. A highest key of 0 or less draws nothing. The
        // loop relies on sequences that count upwards.
        double drawn = 0;
        while (drawn < key)
            drawn = link.rows(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL")
                                  .arg(names.apply(QLatin1String(sequence.name))))
                        .value(0)
                        .value(0)
                        .toDouble();
    }
}

} // namespace

// The order is the order of installation, and serverSchemas expects the first script to be the one
// with the CREATE USER statements.
QStringList oracleScriptNames() {
    return {QStringLiteral("01_schemas.sql"),  QStringLiteral("02_tables.sql"),
            QStringLiteral("03_views.sql"),    QStringLiteral("04_sequences.sql"),
            QStringLiteral("05_packages.sql"), QStringLiteral("06_integracao_epta.sql")};
}

QString oracleScript(const QString& name) {
    QFile file(QStringLiteral(":/erpdb/oracle/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("O script %1 do banco de dados do ERP não faz parte deste programa.").arg(name));
    return QString::fromUtf8(file.readAll());
}

QStringList serverSchemas() {
    static const QRegularExpression user(QStringLiteral("^\\s*CREATE\\s+USER\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList schemas;
    // The list is read from the script itself, so a user added there is found here too. A
    // statement starting with "create user velda" gives VELDA, without an installation's prefix.
    const QString name = oracleScriptNames().constFirst();
    for (const QString& statement : SqlPlusScript::statements(oracleScript(name), name)) {
        const QRegularExpressionMatch match = user.match(statement);
        if (match.hasMatch())
            schemas << match.captured(1).toUpper();
    }
    return schemas;
}

void createServerDatabase(const QString& connectionString, DataSet dataSet, const QString& sampleFolder,
                          bool replace, const QString& schemaPrefix) {
    const SchemaNames names(schemaPrefix);
    OdbcLink link(connectionString);
    // Looked up before the first change, so a refusal without `replace` leaves the server as it
    // was.
    const QStringList existing = existingSchemas(link, names);
    if (!existing.isEmpty() && !replace)
        throw Error(
            QStringLiteral("O servidor já possui o banco de dados do ERP (esquemas %1); nada foi alterado. "
                           "Use --replace para substituí-lo.")
                .arg(existing.join(QStringLiteral(", "))));
    // An install that fails half way leaves no half database behind: what it made is dropped again.
    const auto dropMade = [&] {
        // Asks the server again instead of keeping a list of what was created. By now a schema
        // under these names is either new or was meant to be replaced, so all that are found can
        // go.
        for (const QString& schema : existingSchemas(link, names))
            run(link, QStringLiteral("DROP USER %1 CASCADE").arg(schema),
                QStringLiteral("esquema %1").arg(schema));
    };
    try {
        for (const QString& schema : existing)
            run(link, QStringLiteral("DROP USER %1 CASCADE").arg(schema),
                QStringLiteral("esquema %1").arg(schema));
        for (const QString& name : oracleScriptNames())
            for (const QString& statement : SqlPlusScript::statements(oracleScript(name), name))
                run(link, names.apply(statement), name);
        if (dataSet == DataSet::Demo) {
            const std::vector<DemoTable> rows = demoRows(writeDemoSamples(sampleFolder));
            link.setAutocommit(false);
            insertRows(link, rows, names);
            moveSequencesPastKeys(link, names);
            link.commit();
            link.setAutocommit(true);
        }
    } catch (const Error&) {
        try {
            // A failure among the demo rows leaves a transaction open and autocommit off; both are
            // put back before the schemas are dropped.
            link.rollback();
            link.setAutocommit(true);
            dropMade();
        } catch (const Error&) {
            // The install's own error tells the user what went wrong; a failed clean-up only adds noise.
        }
        // The inner handler has finished here, so this rethrows the install's error and not one
        // from the clean-up.
        throw;
    }
}

// Finding no schema is not an error: the loop then has nothing to drop. A failed drop stops the
// loop, and the schemas after it in the sorted list stay.
void dropServerDatabase(const QString& connectionString, const QString& schemaPrefix) {
    const SchemaNames names(schemaPrefix);
    OdbcLink link(connectionString);
    for (const QString& schema : existingSchemas(link, names))
        run(link, QStringLiteral("DROP USER %1 CASCADE").arg(schema),
            QStringLiteral("esquema %1").arg(schema));
}

} // namespace erpdb
