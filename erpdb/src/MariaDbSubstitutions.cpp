/*
 * Rewrites Oracle DDL and PL/SQL statements into what MariaDB accepts. apply() passes a statement
 * through the substitutions of list() in order, each working on the output of the one before and
 * free to answer several statements for one. A substitution that does not recognise a statement
 * gives it back unchanged, so any statement can be sent through. The matching is by regular
 * expression on the text, not by parsing, and the patterns expect the forms in which the ERP
 * writes its scripts.
 */
#include "MariaDbSubstitutions.h"

#include <QRegularExpression>

namespace erpdb::detail {

namespace {

// The dot has to match line breaks because column lists run over several lines. Patterns declared
// without these options are case sensitive.
constexpr auto Options =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// CREATE USER S NO AUTHENTICATION: the schema S being made. Empty for any other statement.
QString createdSchema(const QString& statement) {
    // Anchored at both ends, so only a statement that consists of nothing else counts; a trailing
    // semicolon would already prevent the match.
    static const QRegularExpression user(
        QStringLiteral("^\\s*CREATE\\s+USER\\s+(\\w+)\\s+NO\\s+AUTHENTICATION\\s*$"), Options);
    const QRegularExpressionMatch match = user.match(statement);
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

// The statement followed by what a new schema needs besides it.
QStringList withSchemaObjects(const QString& statement, const QStringList& objects) {
    // The original statement comes first because the objects are created inside the schema it
    // makes. It still reads CREATE USER here, which lets the next substitution recognise it too.
    const QString schema = createdSchema(statement);
    if (schema.isEmpty())
        return {statement};
    QStringList result{statement};
    for (const QString& object : objects)
        result << QString(object).replace(QStringLiteral("${SCHEMA}"), schema);
    return result;
}

// Items of an index's column list, split at the commas outside parentheses and quotes.
QStringList indexItems(const QString& list) {
    QStringList items;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : list) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    items << current.trimmed();
    return items;
}

// Comes after the substitutions that add schema objects, since once the text reads CREATE DATABASE
// they would no longer recognise it.
QStringList schemaAsDatabase(const QString& statement) {
    const QString schema = createdSchema(statement);
    if (schema.isEmpty())
        return {statement};
    // Texts compare by their code points, as Oracle compares VARCHAR2.
    return {QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin").arg(schema)};
}

// All three statements must run in this order on the same connection, as the setting belongs to
// the session. IF EXISTS lets the drop of an absent schema pass without an error.
QStringList dropSchema(const QString& statement) {
    static const QRegularExpression drop(QStringLiteral("^\\s*DROP\\s+USER\\s+(\\w+)\\s+CASCADE\\s*$"),
                                         Options);
    const QRegularExpressionMatch match = drop.match(statement);
    if (!match.hasMatch())
        return {statement};
    // The schemas reference each other's tables, so no order of drops satisfies every foreign key.
    return {QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"),
            QStringLiteral("DROP DATABASE IF EXISTS %1").arg(match.captured(1).toUpper()),
            QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")};
}

// The parameter style and the AS before BEGIN are Oracle's, so the connection must be in MariaDB's
// Oracle SQL mode when this runs.
QStringList raiseApplicationError(const QString& statement) {
    // MYSQL_ERRNO 20000 keeps the ERP's errors apart from the server's own in the client's native code.
    return withSchemaObjects(
        statement,
        {QStringLiteral(
            "CREATE PROCEDURE ${SCHEMA}.RAISE_APPLICATION_ERROR(P_CODIGO IN NUMBER, "
            "P_MENSAGEM IN VARCHAR2) AS\nBEGIN\n"
            "    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = P_MENSAGEM, MYSQL_ERRNO = 20000;\nEND")});
}

// Only the columns listed here exist in these views; a query that needs another dictionary column
// needs it added. The server's YES and NO become Oracle's Y and N.
QStringList dataDictionary(const QString& statement) {
    // Owners and table names upper case, as Oracle keeps them (the server folds them to lower case).
    return withSchemaObjects(
        statement,
        {QStringLiteral("CREATE VIEW ${SCHEMA}.ALL_CONS_COLUMNS AS SELECT UPPER(K.TABLE_SCHEMA) AS OWNER, "
                        "K.CONSTRAINT_NAME, UPPER(K.TABLE_NAME) AS TABLE_NAME, K.COLUMN_NAME, "
                        "K.ORDINAL_POSITION AS POSITION FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE K"),
         QStringLiteral("CREATE VIEW ${SCHEMA}.ALL_TAB_COLUMNS AS SELECT UPPER(C.TABLE_SCHEMA) AS OWNER, "
                        "UPPER(C.TABLE_NAME) AS TABLE_NAME, C.COLUMN_NAME, C.CHARACTER_MAXIMUM_LENGTH AS "
                        "CHAR_LENGTH, CASE C.IS_NULLABLE WHEN 'YES' THEN 'Y' ELSE 'N' END AS NULLABLE "
                        "FROM INFORMATION_SCHEMA.COLUMNS C"),
         QStringLiteral("CREATE VIEW ${SCHEMA}.ALL_VIEWS AS SELECT UPPER(V.TABLE_SCHEMA) AS OWNER, "
                        "UPPER(V.TABLE_NAME) AS VIEW_NAME FROM INFORMATION_SCHEMA.VIEWS V")});
}

// For S.T with ID and NOME, the rows go to S.T_SESSOES and a view S.T selects ID and NOME for the
// current connection. Code that reads or writes S.T works unchanged and does not see the session
// column.
QStringList globalTemporaryTable(const QString& statement) {
    static const QRegularExpression table(
        QStringLiteral("^\\s*CREATE\\s+GLOBAL\\s+TEMPORARY\\s+TABLE\\s+(\\w+)\\.(\\w+)\\s*\\((.*)\\)\\s*"
                       "ON\\s+COMMIT\\s+PRESERVE\\s+ROWS\\s*$"),
        Options);
    const QRegularExpressionMatch match = table.match(statement);
    if (!match.hasMatch())
        return {statement};
    const QString schema = match.captured(1);
    const QString name = match.captured(2);
    const QString columns = match.captured(3).trimmed();
    QStringList names;
    // The first word of each item is taken as a column of the view, so the list must hold column
    // definitions only, with no table constraints among them.
    for (const QString& column : indexItems(columns))
        names << column.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    // Every session's rows in one table, told apart by the connection's id, which the view reads and a row
    // written through it takes. The id is not reused while the server runs.
    return {QStringLiteral("CREATE TABLE %1.%2_SESSOES (%3,\n    ERPDB_SESSAO BIGINT DEFAULT CONNECTION_ID() "
                           "NOT NULL INVISIBLE,\n    INDEX IX_%2_SESSAO (ERPDB_SESSAO))")
                .arg(schema, name, columns),
            QStringLiteral(
                "CREATE VIEW %1.%2 AS SELECT %3 FROM %1.%2_SESSOES WHERE ERPDB_SESSAO = CONNECTION_ID()")
                .arg(schema, name, names.join(QStringLiteral(", ")))};
}

QStringList indexName(const QString& statement) {
    // Group 1 is everything before the schema and group 3 the bare name with ON; what lies between
    // them is dropped. CREATE UNIQUE INDEX S.IX_A ON S.T (A) becomes CREATE UNIQUE INDEX IX_A ON
    // S.T (A), and the table keeps its schema.
    static const QRegularExpression index(
        QStringLiteral("^(\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+)\\w+\\.(\\w+\\s+ON\\s)"), Options);
    QString result = statement;
    result.replace(index, QStringLiteral("\\1\\3"));
    return {result};
}

// CREATE INDEX IX_A ON S.T (UPPER(PLACA), DATA) gives an ALTER TABLE that adds IX_A_1 as
// UPPER(PLACA), then an index on IX_A_1 and DATA. The added name ends in the item's position,
// which keeps it distinct within the index; it is cut from the left to the 64 characters MariaDB
// allows, so the number survives.
QStringList expressionIndex(const QString& statement) {
    // The index name must have no schema by now, which is the work of indexName; a qualified one
    // would not match and would go through untouched.
    static const QRegularExpression index(
        QStringLiteral(
            "^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+\\.\\w+)\\s*\\((.*)\\)\\s*$"),
        Options);
    static const QRegularExpression plainColumn(QStringLiteral("^\\w+$"));
    const QRegularExpressionMatch match = index.match(statement);
    if (!match.hasMatch())
        return {statement};
    const QString name = match.captured(2);
    const QString table = match.captured(3);
    QStringList result;
    QStringList columns;
    const QStringList items = indexItems(match.captured(4));
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A bare name is a real column and is indexed directly; its place in the list is kept,
        // since column order matters to an index.
        if (plainColumn.match(items[i]).hasMatch()) {
            columns << items[i];
            continue;
        }
        // The ERP's expression indexes are on short texts (plates, CPF and CNPJ).
        const QString column = QStringLiteral("%1_%2").arg(name).arg(i + 1).right(64);
        result << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(64) AS (%3) VIRTUAL INVISIBLE")
                      .arg(table, column, items[i]);
        columns << column;
    }
    // With plain columns only, nothing was added and the original statement serves as it is.
    if (result.isEmpty())
        return {statement};
    // The index goes last because the columns it names must exist first. The captured UNIQUE
    // brings its trailing space along, hence no space before INDEX in the template.
    result << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                  .arg(match.captured(1).toUpper(), name, table, columns.join(QStringLiteral(", ")));
    return result;
}

// C_MAX CONSTANT NUMBER := 5 becomes C_MAX NUMBER := 5, so the server no longer stops code from
// assigning to it.
QStringList constantDeclaration(const QString& statement) {
    static const QRegularExpression constant(QStringLiteral("\\bCONSTANT\\s+"));
    QString result = statement;
    result.replace(constant, QString());
    return {result};
}

// Replaced by NULL; rather than removed, because a PL/SQL block or branch may not be left without
// a statement.
QStringList alterSession(const QString& statement) {
    static const QRegularExpression alter(
        QStringLiteral("EXECUTE\\s+IMMEDIATE\\s+'ALTER\\s+SESSION\\s[^;]*;"), Options);
    QString result = statement;
    result.replace(alter, QStringLiteral("NULL;"));
    return {result};
}

// For erp@localhost the @ is at position 4, so SUBSTR takes 3 characters and gives erp. The
// pattern skips USER followed by a parenthesis, and so does not match its own replacement, and
// skips the word inside a longer name, after a dot or right after a quote.
QStringList sessionUser(const QString& statement) {
    // Upper case only, as the ERP writes the keyword: the word in a comment stays.
    static const QRegularExpression user(QStringLiteral("(?<![\\w.'\"])USER(?![\\w(])"));
    QString result = statement;
    result.replace(user, QStringLiteral("SUBSTR(USER(), 1, INSTR(USER(), '@') - 1)"));
    return {result};
}

// Only this one format is translated, and only when the first argument has no comma or
// parenthesis; other TO_DATE calls remain as written.
QStringList toDate(const QString& statement) {
    static const QRegularExpression toDate(
        QStringLiteral("\\bTO_DATE\\(([^,()]+),\\s*'YYYY-MM-DD HH24:MI:SS'\\)"), Options);
    QString result = statement;
    result.replace(toDate, QStringLiteral("STR_TO_DATE(\\1, '%Y-%m-%d %H:%i:%s')"));
    return {result};
}

} // namespace

// Built once and shared for the life of the program. The session-user entry also has to stay
// behind those for creating and dropping schemas: its pattern would match the word USER in their
// statements and spoil them.
const std::vector<MariaDbSubstitutions::Substitution>& MariaDbSubstitutions::list() {
    // The order matters where one substitution reads another's input: the schema's own objects are added
    // while the statement still reads CREATE USER, and indexes lose their schema before their expressions
    // are read.
    static const std::vector<Substitution> substitutions = {
        {"raise-application-error",
         "RAISE_APPLICATION_ERROR is built in; here each schema gets a procedure of that name that signals "
         "the "
         "message (SQLSTATE 45000)",
         raiseApplicationError},
        {"data-dictionary",
         "ALL_CONS_COLUMNS, ALL_TAB_COLUMNS and ALL_VIEWS are public views of the dictionary; here each "
         "schema "
         "gets views of those names over INFORMATION_SCHEMA",
         dataDictionary},
        {"schema-as-database",
         "a schema is a user (CREATE USER ... NO AUTHENTICATION); here it is a database", schemaAsDatabase},
        {"drop-schema", "DROP USER ... CASCADE drops a schema with its objects; here the database is dropped",
         dropSchema},
        {"global-temporary-table",
         "a global temporary table shows each session only its own rows; here one table holds every "
         "session's "
         "rows and a view of the table's name shows those of the connection",
         globalTemporaryTable},
        {"index-name", "an index is named with its schema; here an index's name belongs to its table",
         indexName},
        {"expression-index",
         "an index may be on expressions; here each expression becomes an invisible virtual column, indexed",
         expressionIndex},
        {"constant-declaration", "PL/SQL declares constants (CONSTANT); here they are plain variables",
         constantDeclaration},
        {"alter-session",
         "ALTER SESSION sets the session's number and date formats; the server here has no such settings, "
         "and "
         "binds carry their own types",
         alterSession},
        {"session-user", "USER is the session's user name; here USER() adds '@host', which is cut off",
         sessionUser},
        {"to-date", "TO_DATE reads a date with a format; here STR_TO_DATE does, with its own format letters",
         toDate},
    };
    return substitutions;
}

// The list grows as statements multiply, and the result must be run in order. CREATE USER S NO
// AUTHENTICATION ends as five statements: the database, three dictionary views, then the error
// procedure. The procedure was added first, but the views are inserted right after the CREATE USER
// statement and so come ahead of it.
QStringList MariaDbSubstitutions::apply(const QString& statement) {
    QStringList statements{statement};
    for (const Substitution& substitution : list()) {
        QStringList next;
        for (const QString& each : statements)
            next << substitution.rewrite(each);
        statements = next;
    }
    return statements;
}

} // namespace erpdb::detail
