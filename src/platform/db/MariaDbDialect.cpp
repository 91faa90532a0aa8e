/*
 * Rewrites Oracle statements into text MariaDB accepts, by inserting into the original string at
 * token offsets. The catalog fills the set of package names, which decides whether a three-part
 * name is a call lacking its parentheses. Each new statement is tokenized once, its insertions
 * gathered from left to right and applied from right to left, and the result is cached under the
 * exact source text. Changing the packages empties that cache, since the translations depend on
 * them.
 */
#include "MariaDbDialect.h"

#include "OracleDialect.h"
#include "SqlTokenizer.h"

#include <algorithm>

namespace platform::db {

namespace {

using Kind = SqlToken::Kind;

// A text to add at an offset of the untouched source, not of the partly rewritten one.
struct Insertion {
    qsizetype at;
    QString text;
};

bool isName(const SqlToken& token) {
    return token.kind == Kind::Identifier || token.kind == Kind::QuotedIdentifier;
}

// Gives the form m_packages is keyed by: both pkg and "Pkg" become PKG, the latter without its
// quotes.
QString nameText(const SqlToken& token) {
    // Routine and package names compare without regard to case on MariaDB, quoted or not.
    if (token.kind == Kind::QuotedIdentifier)
        return token.text.mid(1, token.text.size() - 2).toString().toUpper();
    return token.text.toString().toUpper();
}

// Words after which USER names an account, not the session's user.
bool namesAnAccount(const SqlToken& previous) {
    static const char* const words[] = {"CREATE", "ALTER", "DROP", "RENAME", "GRANT", "REVOKE"};
    return std::any_of(std::begin(words), std::end(words),
                       [&](const char* word) { return previous.isWord(QLatin1String(word)); });
}

} // namespace

void MariaDbDialect::load(const CatalogQuery& query) {
    // The schema's name as the catalog keeps it (lower case with lower_case_table_names=1) matters not: names
    // compare without regard to case.
    setPackages(query(QStringLiteral("SELECT CONCAT(ROUTINE_SCHEMA, '.', ROUTINE_NAME) FROM "
                                     "information_schema.ROUTINES WHERE ROUTINE_TYPE = 'PACKAGE'")));
}

void MariaDbDialect::setPackages(const QStringList& packages) {
    m_packages.clear();
    for (const QString& package : packages)
        m_packages.insert(package.toUpper());
    // Earlier translations may have added or omitted parentheses according to the old set.
    m_cache.clear();
}

const TranslatedStatement& MariaDbDialect::translate(const QString& oracleSql) {
    if (const auto it = m_cache.constFind(oracleSql); it != m_cache.constEnd())
        return **it;
    // A full cache is emptied whole, so a reference returned earlier dies here: callers copy the
    // result if another translation may happen while they use it.
    if (m_cache.size() >= kMaxCachedTranslations)
        m_cache.clear();
    auto translated = std::make_shared<const TranslatedStatement>(translateUncached(oracleSql));
    return **m_cache.insert(oracleSql, std::move(translated));
}

TranslatedStatement MariaDbDialect::translateUncached(const QString& oracleSql) const {
    QList<SqlToken> tokens;
    for (const SqlToken& token : SqlTokenizer::tokenize(oracleSql))
        if (token.isSignificant())
            tokens.append(token);
    TranslatedStatement result;
    // Blocks get the same rewrites below as plain statements; the kind only tells the connection
    // how to run the result.
    result.kind = OracleDialect::isBlock(oracleSql) ? TranslatedStatement::Kind::ServerBlock
                                                    : TranslatedStatement::Kind::Plain;
    const qsizetype count = tokens.size();
    if (count >= 2 && tokens[0].isWord(QLatin1String("SET")) && tokens[1].isWord(QLatin1String("ROLE"))) {
        const auto identified = std::find_if(tokens.cbegin(), tokens.cend(), [](const SqlToken& t) {
            return t.isWord(QLatin1String("IDENTIFIED"));
        });
        // SET ROLE R IDENTIFIED BY X is cut at offset 11, and trimming leaves SET ROLE R.
        result.sql = identified == tokens.cend() ? oracleSql : oracleSql.left(identified->offset).trimmed();
        return result;
    }
    QList<Insertion> insertions;
    // Out-of-range positions answer false, so the checks below may look before the first token or
    // past the last.
    const auto isOperatorAt = [&](qsizetype i, const char* op) {
        return i >= 0 && i < count && tokens[i].isOperator(QLatin1String(op));
    };
    for (qsizetype i = 0; i < count; ++i) {
        const SqlToken& token = tokens[i];
        const bool afterDot = isOperatorAt(i - 1, ".");
        // A trigger's event (BEFORE DELETE ON T, INSERT OR DELETE ON T) names no table after DELETE.
        if (token.isWord(QLatin1String("DELETE")) && !afterDot && i + 1 < count && isName(tokens[i + 1]) &&
            !tokens[i + 1].isWord(QLatin1String("FROM")) && !tokens[i + 1].isWord(QLatin1String("ON")) &&
            !tokens[i + 1].isWord(QLatin1String("OR"))) {
            insertions.append({tokens[i + 1].offset, QStringLiteral("FROM ")});
            continue;
        }
        if (token.isWord(QLatin1String("USER")) && !afterDot && !isOperatorAt(i + 1, "(") &&
            !isOperatorAt(i + 1, ".") && !(i > 0 && namesAnAccount(tokens[i - 1]))) {
            // Oracle's USER is the login's name alone; MariaDB's USER() adds "@host".
            insertions.append({token.offset, QStringLiteral("SUBSTRING_INDEX(")});
            // Two insertions around the word itself, appended in ascending order as the final pass
            // needs.
            insertions.append({token.end(), QStringLiteral("(), '@', 1)")});
            continue;
        }
        // SCHEMA.PACKAGE.ROUTINE not followed by its arguments.
        if (!m_packages.isEmpty() && isName(token) && !afterDot && i + 4 < count &&
            isOperatorAt(i + 1, ".") && isName(tokens[i + 2]) && isOperatorAt(i + 3, ".") &&
            isName(tokens[i + 4]) && !isOperatorAt(i + 5, "(") && !isOperatorAt(i + 5, ".") &&
            m_packages.contains(nameText(token) + QLatin1Char('.') + nameText(tokens[i + 2]))) {
            insertions.append({tokens[i + 4].end(), QStringLiteral("()")});
            // With the loop's own increment, scanning resumes just after the routine's name.
            i += 4;
        }
    }
    QString sql = oracleSql;
    // Going backwards keeps the remaining offsets valid: DELETE T WHERE U = USER has insertions at
    // 7, 19 and 23, and adding at 7 first would shift the other two by five.
    for (auto it = insertions.crbegin(); it != insertions.crend(); ++it)
        sql.insert(it->at, it->text);
    result.sql = sql;
    return result;
}

} // namespace platform::db
