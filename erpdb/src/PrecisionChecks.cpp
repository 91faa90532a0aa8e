/*
 * Builds SQLite triggers from declared column types. triggersFor() reads the table names, then
 * goes through the columns of one table at a time, gathers the text columnChecks() makes for those
 * declared NUMBER(p) or NUMBER(p,s), and puts that text into one insert and one update trigger.
 * Nothing reaches the schema until install() runs the statements, so the tables must exist before
 * it is called.
 */
#include "PrecisionChecks.h"

#include "Sqlite.h"

#include <QRegularExpression>

namespace erpdb::detail::PrecisionChecks {

namespace {

// Significant digits a number stored in floating point keeps exactly.
constexpr int kExactDigits = 15;

QString quotedName(QString name) {
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString literal(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The name the ERP knows a table by: the header's own table is seen through the view that bears its name.
QString publicName(const QString& table) {
    return table == QLatin1String("ERPDB_IMPORTACAO_DADOS_EPTA")
               ? QStringLiteral("VELDA_FRO.IMPORTACAO_DADOS_EPTA")
               : table;
}

// The checks of one column, as statements of a trigger's body.
QString columnChecks(const QString& table, const QString& column, int precision, int scale) {
    // The checks fail through RAISE(ABORT), which undoes the whole statement and leaves the
    // transaction open. A null or a blob makes the CASE below null, so neither check holds and the
    // value passes.
    const QString value = QStringLiteral("NEW.") + quotedName(column);
    const QString declared = scale != 0 ? QStringLiteral("NUMBER(%1,%2)").arg(precision).arg(scale)
                                        : QStringLiteral("NUMBER(%1)").arg(precision);
    // A text that reads as a number counts as that number.
    const QString number =
        QStringLiteral("(CASE WHEN typeof(%1) IN ('integer', 'real') THEN %1 WHEN typeof(%1) = 'text' THEN "
                       "CAST(%1 AS REAL) END)")
            .arg(value);
    QString checks;
    const int integerDigits = precision - scale;
    // Past 18 digits every integer the engine holds fits; the check below covers the rest.
    if (integerDigits <= 18) {
        // The limit itself is refused: NUMBER(10,2) has 8 integer digits, so 99999999.99 passes
        // and 100000000 does not.
        const QString limit = QStringLiteral("1e%1").arg(integerDigits);
        checks +=
            QStringLiteral("    SELECT RAISE(ABORT, %1) WHERE %2 >= %3 OR %2 <= -%3;\n")
                .arg(literal(QStringLiteral("Valor maior que a precisão permitida para a coluna %1.%2 (%3).")
                                 .arg(table, column, declared)),
                     number, limit);
    }
    // NUMBER(18,4) gives 1e11: a real from there on needs 12 digits before the point and 4 after,
    // one more than 15. A value held as an integer is exact and passes this check. A scale above
    // 15 gives a negative exponent, 1e-5 for 20, which is still a valid literal.
    if (precision > kExactDigits) {
        // A value in floating point this large has lost digits the column would have kept.
        const QString limit = QStringLiteral("1e%1").arg(kExactDigits - scale);
        checks += QStringLiteral(
                      "    SELECT RAISE(ABORT, %1) WHERE typeof(%2) = 'real' AND (%2 >= %3 OR %2 <= -%3);\n")
                      .arg(literal(QStringLiteral("Valor com mais dígitos do que o banco de dados guarda sem "
                                                  "alterá-los na coluna %1.%2 (%3).")
                                       .arg(table, column, declared)),
                           value, limit);
    }
    return checks;
}

} // namespace

QStringList triggersFor(sqlite3* db) {
    static const QRegularExpression numberType(
        QStringLiteral("^\\s*NUMBER\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList triggers;
    QStringList tables;
    {
        Statement list(db, QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type = 'table' AND "
                                          "name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (list.step())
            tables << list.text(0);
    }
    for (const QString& table : tables) {
        QString checks;
        QStringList columns;
        Statement info(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
        info.bind(1, table);
        while (info.step()) {
            const auto match = numberType.match(info.text(1));
            if (!match.hasMatch())
                continue;
            const int precision = match.captured(1).toInt();
            const int scale = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
            // NUMBER(5,-2) and NUMBER(3,5) match the pattern but get no checks, as the digit
            // arithmetic in columnChecks() needs 0 <= scale <= precision.
            if (precision < 1 || precision > 38 || scale < 0 || scale > precision)
                continue;
            const QString column = info.text(0);
            checks += columnChecks(publicName(table), column, precision, scale);
            columns << quotedName(column);
        }
        if (checks.isEmpty())
            continue;
        const QString name = QStringLiteral("ERPDB_PRECISAO_%1_").arg(table);
        triggers << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN\n%3END")
                        .arg(quotedName(name + QStringLiteral("INSERT")), quotedName(table), checks);
        // Naming the checked columns keeps other updates from firing the trigger, so a row that
        // already holds too large a value can still change elsewhere. Updating one of them tests
        // them all.
        triggers << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 BEGIN\n%4END")
                        .arg(quotedName(name + QStringLiteral("UPDATE")), columns.join(QStringLiteral(", ")),
                             quotedName(table), checks);
    }
    return triggers;
}

// The statements have no IF NOT EXISTS, so a second call on the same schema meets trigger names
// already taken.
void install(sqlite3* db) {
    for (const QString& trigger : triggersFor(db))
        exec(db, trigger);
}

} // namespace erpdb::detail::PrecisionChecks
