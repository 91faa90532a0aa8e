/*
 * Builds a plain-text report in Portuguese of what an ERP database holds: companies, EPTA
 * parameters, product and plate mappings, recent imports, and the row count of each table. One
 * describe() writes the whole report and puts every query to a DatabaseReader, so the two readers
 * here carry the differences between engines. FileReader adapts the SQL and dates to the embedded
 * SQLite file, ServerReader to MariaDB or Oracle through ODBC. Both return cells as text and SQL
 * nulls as null strings, a distinction the report relies on when it leaves out optional parts.
 */
#include "DatabaseReader.h"
#include "OdbcLink.h"
#include "SchemaNames.h"
#include "Sqlite.h"
#include "erpdb/ErpDb.h"
#include "erpdb/ServerDb.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace erpdb {

using namespace detail;

namespace {

// Null and empty texts both become the dash, so callers need not tell them apart.
QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString stateLabel(const QString& situacao) {
    if (situacao == QLatin1String("P"))
        return QStringLiteral("Pendente");
    if (situacao == QLatin1String("I"))
        return QStringLiteral("Importado");
    if (situacao == QLatin1String("R"))
        return QStringLiteral("Processado");
    return QStringLiteral("Cancelado");
}

// The embedded file: each ERP object is one quoted name, dates are Julian days.
class FileReader : public DatabaseReader {
public:
    explicit FileReader(sqlite3* db) : m_db(db) {}

    // The shared queries write SCHEMA.TABLE without quotes, which SQLite would read as a table in
    // an attached database. Quoting turns VELDA_FIS.FILIAL into "VELDA_FIS.FILIAL", a single name.
    // Column references such as F.CODIGO_EMPRESA stay as they are because the pattern wants a name
    // that starts with VELDA.
    QList<QStringList> rows(const QString& sql) override {
        // The checks on either side skip a name that already has quotes, so the quoted names
        // tables() returns can go through rows() without being quoted twice.
        static const QRegularExpression object(QStringLiteral("(?<![\\w\"])(VELDA\\w*\\.\\w+)(?![\\w\"])"));
        QString quoted = sql;
        quoted.replace(object, QStringLiteral("\"\\1\""));
        Statement statement(m_db, quoted);
        const int columns = sqlite3_column_count(statement.handle());
        QList<QStringList> result;
        while (statement.step()) {
            QStringList row;
            // A null cell becomes a null string rather than an empty one; dateText() and the
            // isNull() tests in describe() depend on it.
            for (int column = 0; column < columns; ++column)
                row << (statement.isNull(column) ? QString() : statement.text(column));
            result << row;
        }
        return result;
    }

    // The value comes from rows() as text, so it is turned back into a number before the
    // conversion. Julian day 2451545.0, for instance, is noon on 1 January 2000.
    QString dateText(const QString& value) const override {
        if (value.isNull())
            return QStringLiteral("-");
        return fromJulianDay(value.toDouble()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }

    // Returns names ready to stand in a FROM clause: quoted, with any inner quote doubled.
    // SQLite's internal tables are left out. describe() removes the quotes again before it prints
    // a name.
    QStringList tables() override {
        QStringList names;
        Statement statement(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                 "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (statement.step())
            names << QStringLiteral("\"%1\"").arg(
                statement.text(0).replace(QLatin1Char('"'), QLatin1String("\"\"")));
        return names;
    }

private:
    // Borrowed from the caller; the reader does not close it.
    sqlite3* m_db;
};

// A server through ODBC: names as written, dates as the driver writes them (yyyy-MM-dd HH:mm:ss).
class ServerReader : public DatabaseReader {
public:
    // Keeps references to both arguments, so the link and the names must outlive the reader.
    ServerReader(OdbcLink& link, const SchemaNames& names) : m_link(link), m_names(names) {}

    QList<QStringList> rows(const QString& sql) override { return m_link.rows(m_names.apply(sql)); }

    // Keeps the first 19 characters, exactly the length of yyyy-MM-dd HH:mm:ss, which drops any
    // fraction: 2024-03-05 14:07:09.000 gives 05/03/2024 14:07:09. A text that does not parse is
    // shown as it came.
    QString dateText(const QString& value) const override {
        if (value.isNull())
            return QStringLiteral("-");
        const QDateTime moment = QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : value;
    }

    // Views are left out on MariaDB, and Oracle's temporary tables by TEMPORARY = 'N'. The MariaDB
    // names are put in upper case on both sides of the comparison because the server may hold them
    // in lower case.
    QStringList tables() override {
        const QString query =
            m_link.isMariaDb()
                ? QStringLiteral(
                      "SELECT UPPER(TABLE_SCHEMA), UPPER(TABLE_NAME) FROM INFORMATION_SCHEMA.TABLES "
                      "WHERE UPPER(TABLE_SCHEMA) IN (%1) AND TABLE_TYPE = 'BASE TABLE' "
                      "ORDER BY 1, 2")
                : QStringLiteral("SELECT OWNER, TABLE_NAME FROM ALL_TABLES WHERE OWNER IN (%1) "
                                 "AND TEMPORARY = 'N' ORDER BY 1, 2");
        // Joins the schemas into a quoted list: A and B become 'A', 'B'. This query goes straight
        // to the link, without the name mapping that rows() applies.
        const QString schemas = QStringLiteral("'%1'").arg(m_names.schemas().join(QStringLiteral("', '")));
        QStringList names;
        for (const QStringList& row : m_link.rows(query.arg(schemas)))
            names << row.value(0) + QLatin1Char('.') + row.value(1);
        return names;
    }

private:
    OdbcLink& m_link;
    const SchemaNames& m_names;
};

} // namespace

namespace detail {

// The queries must stay within the SQL that all the engines accept, and must write tables as
// SCHEMA.TABLE so that each reader can adapt them. Columns are read by position, so a change to a
// SELECT list has to be matched by the row.value() indexes below it.
QString describe(DatabaseReader& reader) {
    QString text;
    QTextStream out(&text);

    out << "Empresas:\n";
    {
        // The companies each one is a branch of, in one pass over the branches.
        QMap<QString, QStringList> parents;
        // Keyed by the branch, with the companies above it as the value. The WHERE drops a company
        // registered as its own branch, which would otherwise be listed as a branch of itself. If
        // 3 is a branch of 1 and 2, its line ends in "filial de 1,2".
        for (const QStringList& row : reader.rows(
                 QStringLiteral("SELECT F.CODIGO_EMPRESA_FILIAL, F.CODIGO_EMPRESA FROM VELDA_FIS.FILIAL F "
                                "WHERE F.CODIGO_EMPRESA <> F.CODIGO_EMPRESA_FILIAL "
                                "ORDER BY F.CODIGO_EMPRESA_FILIAL, F.CODIGO_EMPRESA")))
            parents[row.value(0)] << row.value(1);
        // The CASE brings back only whether there is a logo, so the image itself is never fetched.
        const QList<QStringList> rows =
            reader.rows(QStringLiteral("SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.CGC, "
                                       "  CASE WHEN E.LOGOTIPO IS NULL THEN 0 ELSE 1 END "
                                       "FROM VELDA_FIS.EMPRESA E ORDER BY E.CODIGO_EMPRESA"));
        for (const QStringList& row : rows) {
            out << "  " << row.value(0) << " - " << row.value(1) << " (CNPJ " << orDash(row.value(2)) << ")";
            if (parents.contains(row.value(0)))
                out << ", filial de " << parents.value(row.value(0)).join(QLatin1Char(','));
            if (row.value(3) == QLatin1String("1"))
                out << ", com logotipo";
            out << "\n";
        }
        if (rows.isEmpty())
            out << "  (nenhuma)\n";
    }

    out << "\nParâmetros da integração EPTA:\n";
    {
        // The LEFT JOIN keeps a parameter whose movement type is unset or not registered; its
        // description is then null and the line shows just the code or a dash.
        const QList<QStringList> rows = reader.rows(
            QStringLiteral("SELECT P.ID_PARAMETRO_EPTA, P.CODIGO_TIPO_MOVIMENTACAO_REQ, T.DESCRICAO, "
                           "P.CAMINHO_ARQUIVO_EPTA FROM VELDA_FRO.PARAMETRO_EPTA P "
                           "LEFT JOIN VELDA_MAT.TIPO_MOVIMENTACAO T "
                           "ON T.CODIGO_TIPO_MOVIMENTACAO = P.CODIGO_TIPO_MOVIMENTACAO_REQ "
                           "ORDER BY P.ID_PARAMETRO_EPTA"));
        for (const QStringList& row : rows) {
            out << "  Tipo de movimentação: " << orDash(row.value(1));
            if (!row.value(2).isNull())
                out << " - " << row.value(2);
            out << "\n  Pasta dos arquivos: " << orDash(row.value(3)) << "\n";
        }
        if (rows.isEmpty())
            out << "  (não configurados)\n";
    }

    out << "\nDe Para de produtos EPTA:\n";
    {
        const QList<QStringList> rows = reader.rows(
            QStringLiteral("SELECT D.CODIGO_MATERIAL_DE, D.DESCRICAO_MATERIAL_DE, "
                           "D.CODIGO_MATERIAL_PARA, M.NOME FROM VELDA_FRO.MATERIAL_DE_PARA_EPTA D "
                           "LEFT JOIN VELDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = D.CODIGO_MATERIAL_PARA "
                           "ORDER BY D.CODIGO_MATERIAL_DE"));
        for (const QStringList& row : rows) {
            out << "  " << row.value(0) << " " << row.value(1) << " -> ";
            // A mapping may exist with no target material yet, and that is reported as such. With
            // a target code that matches no material, the code is printed and the name stays
            // blank.
            if (row.value(2).isNull())
                out << "(sem material)\n";
            else
                out << row.value(2) << " " << row.value(3) << "\n";
        }
        if (rows.isEmpty())
            out << "  (nenhum)\n";
    }

    out << "\nPlacas parametrizadas:\n";
    {
        // Both joins are LEFT joins, so a plate stays in the report even when its material or
        // account is not found.
        const QList<QStringList> rows = reader.rows(
            QStringLiteral("SELECT P.PLACA, P.CODIGO_MATERIAL, M.NOME, C.CONTA, C.POSSUI_CENTRO_CUSTO, "
                           "P.CODIGO_OBJETO_CUSTO, P.CODIGO_EQUIPAMENTO, P.PLACA_PARA, "
                           "P.CODIGO_EQUIPAMENTO_PARA FROM VELDA_FRO.PARAMETRO_PLACA_EPTA P "
                           "LEFT JOIN VELDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL "
                           "LEFT JOIN VELDA_FIS.CONTA_CONTABIL C "
                           "ON C.CODIGO_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL "
                           "ORDER BY P.PLACA, P.CODIGO_MATERIAL"));
        for (const QStringList& row : rows) {
            out << "  " << row.value(0) << ": material " << row.value(1) << " " << row.value(2) << ", conta "
                << orDash(row.value(3))
                << (row.value(4) == QLatin1String("1") ? " (exige objeto de custo)" : "")
                << ", objeto de custo " << orDash(row.value(5)) << ", veículo " << orDash(row.value(6));
            // Either target alone is enough to print this part; the one that is missing shows as a
            // dash.
            if (!row.value(7).isNull() || !row.value(8).isNull())
                out << ", para placa " << orDash(row.value(7)) << " veículo " << orDash(row.value(8));
            out << "\n";
        }
        if (rows.isEmpty())
            out << "  (nenhuma)\n";
    }

    out << "\nImportações EPTA:\n";
    {
        // The 50 most recent; the query reads the headers only, never their files' copies.
        constexpr qsizetype shown = 50;
        // The first subquery counts an import's lines, the second only those with a requisition
        // number other than null and zero. An import of 12 lines, 10 of them with a requisition,
        // ends in "12 linha(s), 10 processada(s)". The query itself has no row limit; the loop
        // below does the cutting.
        const QList<QStringList> rows = reader.rows(QStringLiteral(
            "SELECT I.ID_IMPORTACAO_DADOS_EPTA, I.CODIGO_EMPRESA, I.DATA_IMPORTACAO, I.SITUACAO, "
            "  I.NOME_ARQUIVO, I.EXTENSAO_ARQUIVO, I.USUARIO_IMPORTACAO, "
            "  (SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM L "
            "    WHERE L.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA), "
            "  (SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM L "
            "    WHERE L.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA "
            "      AND L.NUMERO_REQUISICAO IS NOT NULL AND L.NUMERO_REQUISICAO <> 0) "
            "FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA I "
            "ORDER BY I.DATA_IMPORTACAO DESC"));
        for (qsizetype i = 0; i < rows.size() && i < shown; ++i) {
            const QStringList& row = rows[i];
            // Name and extension are stored apart: NOTA and txt print as NOTA.txt, and without an
            // extension no dot is added.
            QString file = row.value(4);
            if (!row.value(5).isEmpty())
                file += QLatin1Char('.') + row.value(5);
            out << "  " << row.value(0) << " empresa " << row.value(1) << ", "
                << reader.dateText(row.value(2)) << ", " << stateLabel(row.value(3)) << " (" << row.value(3)
                << "), arquivo " << orDash(file) << ", usuário " << orDash(row.value(6)) << ": "
                << row.value(7) << " linha(s), " << row.value(8) << " processada(s)\n";
        }
        if (rows.isEmpty())
            out << "  (nenhuma)\n";
        else if (rows.size() >= shown)
            out << "  (somente as 50 mais recentes)\n";
    }

    out << "\nLinhas por tabela:\n";
    for (const QString& table : reader.tables()) {
        // value(0) on both levels yields an empty text when the query returns no row, where
        // indexing would be out of bounds.
        const QString count =
            reader.rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).value(0);
        // Undoes the quoting of FileReader::tables() for display only; server names have no quotes
        // and pass unchanged.
        QString name = table;
        if (name.startsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        out << "  " << name << ": " << count << "\n";
    }
    out.flush();
    return text;
}

} // namespace detail

// The handle stays the caller's and open.
QString describeDatabase(sqlite3* db) {
    FileReader reader(db);
    return describe(reader);
}

// The connection lasts for this call only. The names and the link are declared before the reader,
// so they are destroyed after it and its references hold throughout.
QString describeServerDatabase(const QString& connectionString, const QString& schemaPrefix) {
    const SchemaNames names(schemaPrefix);
    OdbcLink link(connectionString);
    ServerReader reader(link, names);
    return describe(reader);
}

} // namespace erpdb
