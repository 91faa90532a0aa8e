/*
 * Finds the column a parameter is written to by walking the statement's tokens once, left to
 * right, without building a syntax tree. The first word picks the UPDATE or the INSERT reader.
 * Both work on one shared cursor whose take methods advance only when they match, so a failed
 * attempt leaves the token for the next one. A value that is more than the parameter is skipped,
 * and a form the readers do not expect gives an empty result instead of a guess.
 */
#include "WrittenColumn.h"

#include "SqlTokenizer.h"

#include <QList>

namespace platform::db {

namespace {

// The significant tokens only: blanks and comments never decide where a value goes.
class Tokens {
public:
    explicit Tokens(const QString& sql) {
        for (const SqlToken& token : SqlTokenizer::tokenize(sql))
            if (token.isSignificant())
                m_list.append(token);
    }
    bool atEnd() const { return m_at >= m_list.size(); }
    // The pointer goes into m_list, which is filled only in the constructor, so it stays valid
    // while the cursor moves on.
    const SqlToken* peek() const { return atEnd() ? nullptr : &m_list[m_at]; }
    bool takeWord(QLatin1String word) {
        if (atEnd() || !m_list[m_at].isWord(word))
            return false;
        ++m_at;
        return true;
    }
    bool takeOperator(QLatin1String op) {
        if (atEnd() || !m_list[m_at].isOperator(op))
            return false;
        ++m_at;
        return true;
    }
    // A name, unquoted; empty when the next token is none.
    QString takeName() {
        if (atEnd())
            return {};
        const SqlToken& token = m_list[m_at];
        if (token.kind == SqlToken::Kind::Identifier) {
            ++m_at;
            return token.text.toString();
        }
        // An unterminated quoted name is refused, since cutting one character from each end would
        // lose part of the name.
        if (token.kind == SqlToken::Kind::QuotedIdentifier && token.terminated) {
            ++m_at;
            return token.text.mid(1, token.text.size() - 2)
                .toString()
                .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
        return {};
    }
    // Whether the next token is `:parameter`, taken when it is.
    bool takeParameter(const QString& parameter) {
        if (atEnd() || m_list[m_at].kind != SqlToken::Kind::BindParameter ||
            m_list[m_at].text.mid(1).compare(parameter, Qt::CaseInsensitive) != 0)
            return false;
        ++m_at;
        return true;
    }
    // Skips one value up to the comma or closing parenthesis that ends it at the current depth (not taken);
    // answers false at the end of the text.
    bool skipValue() {
        // In `F(A, 1), B = 2` the comma inside the parentheses is passed at depth 1 and the one
        // after them stops the walk. A `)` met at depth 0 closes the list around the value, so it
        // ends the value too; a deeper one only lowers the depth.
        int depth = 0;
        for (; !atEnd(); ++m_at) {
            const SqlToken& token = m_list[m_at];
            if (token.isOperator(QLatin1String("(")))
                ++depth;
            else if (token.isOperator(QLatin1String(")")) && depth-- == 0)
                return true;
            else if (token.isOperator(QLatin1String(",")) && depth == 0)
                return true;
            else if (depth == 0 &&
                     (token.isWord(QLatin1String("WHERE")) || token.isWord(QLatin1String("FROM")) ||
                      token.isWord(QLatin1String("RETURNING"))))
                return true;
        }
        return false;
    }

private:
    QList<SqlToken> m_list;
    qsizetype m_at = 0;
};

// `[database .] table`, then an optional alias.
bool takeTable(Tokens& t, WrittenColumn& found) {
    found.table = t.takeName();
    if (found.table.isEmpty())
        return false;
    if (t.takeOperator(QLatin1String("."))) {
        found.database = found.table;
        found.table = t.takeName();
        if (found.table.isEmpty())
            return false;
    }
    // The alias is read only to get past it; AS with no name after it fails.
    if (t.takeWord(QLatin1String("AS")))
        return !t.takeName().isEmpty();
    return true;
}

// A value that is the parameter and nothing else: the next token ends it.
bool valueIsParameter(Tokens& t, const QString& parameter) {
    if (!t.takeParameter(parameter))
        return false;
    // For `:P + 1` the parameter is already taken here, and the caller's skipValue goes on from
    // the `+`, so answering false needs no step back.
    const SqlToken* next = t.peek();
    return !next || next->isOperator(QLatin1String(",")) || next->isOperator(QLatin1String(")")) ||
           next->isOperator(QLatin1String(";")) || next->isWord(QLatin1String("WHERE")) ||
           next->isWord(QLatin1String("FROM")) || next->isWord(QLatin1String("RETURNING"));
}

WrittenColumn inUpdate(Tokens& t, const QString& parameter) {
    WrittenColumn found;
    if (t.takeWord(QLatin1String("OR")))
        t.takeName(); // OR REPLACE, OR IGNORE...
    if (!takeTable(t, found) || !t.takeWord(QLatin1String("SET")))
        return {};
    for (;;) {
        const QString column = t.takeName();
        if (column.isEmpty() || !t.takeOperator(QLatin1String("=")))
            return {};
        if (valueIsParameter(t, parameter)) {
            found.column = column;
            return found;
        }
        // skipValue also stops at WHERE, FROM or RETURNING; no comma stands there, which ends the
        // search with nothing found.
        if (!t.skipValue() || !t.takeOperator(QLatin1String(",")))
            return {};
    }
}

WrittenColumn inInsert(Tokens& t, const QString& parameter) {
    WrittenColumn found;
    if (t.takeWord(QLatin1String("OR")))
        t.takeName();
    // An INSERT without a column list ends here, as its text does not tell which column a value's
    // position stands for.
    if (!t.takeWord(QLatin1String("INTO")) || !takeTable(t, found) || !t.takeOperator(QLatin1String("(")))
        return {};
    QStringList columns;
    do {
        const QString column = t.takeName();
        if (column.isEmpty())
            return {};
        columns << column;
    } while (t.takeOperator(QLatin1String(",")));
    if (!t.takeOperator(QLatin1String(")")) || !t.takeWord(QLatin1String("VALUES")) ||
        !t.takeOperator(QLatin1String("(")))
        return {};
    // Values pair with columns by position: for `(A, B) VALUES (1, :P)` the first round skips 1
    // and its comma, the second finds :P and answers B. Only the first row of values is read.
    for (const QString& column : std::as_const(columns)) {
        if (valueIsParameter(t, parameter)) {
            found.column = column;
            return found;
        }
        if (!t.skipValue() || !t.takeOperator(QLatin1String(",")))
            return {};
    }
    return {};
}

} // namespace

WrittenColumn WrittenColumn::find(const QString& sql, const QString& parameter) {
    Tokens t(sql);
    if (t.takeWord(QLatin1String("UPDATE")))
        return inUpdate(t, parameter);
    if (t.takeWord(QLatin1String("INSERT")))
        return inInsert(t, parameter);
    return {};
}

} // namespace platform::db
