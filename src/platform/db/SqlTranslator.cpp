#include "SqlTranslator.h"

#include "SqlTokenizer.h"

#include <algorithm>
#include <optional>

namespace platform::db {

namespace {

using Kind = SqlToken::Kind;

// A replacement of the source text [begin, end) (empty for an insertion).
struct Edit {
    qsizetype begin;
    qsizetype end;
    QString text;
};

// Words that open or close PL/SQL control structures. A body piece made of one of them alone is not a
// procedure call: it belongs to a construct the embedded engine cannot run.
bool isPlSqlKeyword(const SqlToken& token) {
    static const char* const keywords[] = {
        "BEGIN", "END",   "DECLARE", "EXCEPTION", "EXIT",   "CONTINUE", "RETURN",    "RAISE", "LOOP",
        "ELSE",  "ELSIF", "IF",      "THEN",      "WHILE",  "FOR",      "CASE",      "WHEN",  "GOTO",
        "OPEN",  "CLOSE", "FETCH",   "EXECUTE",   "FORALL", "PRAGMA",   "SAVEPOINT", "SET",   "LOCK"};
    return std::any_of(std::begin(keywords), std::end(keywords),
                       [&](const char* word) { return token.isWord(QLatin1String(word)); });
}

bool startsStatement(const SqlToken& token) {
    static const char* const keywords[] = {"INSERT", "UPDATE", "DELETE", "MERGE", "SELECT", "WITH"};
    return std::any_of(std::begin(keywords), std::end(keywords),
                       [&](const char* word) { return token.isWord(QLatin1String(word)); });
}

// The translation of one text. Rewrites work on the significant tokens (no blanks, no comments); the
// text between them is copied from the source as it is.
class Rewriter {
public:
    Rewriter(QStringView sql, const QSet<QString>& schemas) : m_sql(sql), m_schemas(schemas) {
        bool comment = false;
        for (const SqlToken& token : SqlTokenizer::tokenize(sql)) {
            if (token.kind == Kind::Comment)
                comment = true;
            if (!token.isSignificant())
                continue;
            m_tokens.append(token);
            m_commentBefore.append(comment);
            comment = false;
        }
    }

    TranslatedStatement translate() const {
        TranslatedStatement result;
        const qsizetype count = m_tokens.size();
        // The engine has no roles. The statement carries a password, so nothing of it is kept.
        if (count >= 2 && m_tokens[0].isWord(QLatin1String("SET")) &&
            m_tokens[1].isWord(QLatin1String("ROLE"))) {
            result.kind = TranslatedStatement::Kind::NoOp;
            return result;
        }
        if (std::optional<QList<BlockStep>> steps = blockSteps()) {
            result.kind = TranslatedStatement::Kind::Block;
            result.steps = *steps;
            return result;
        }
        result.sql = render(0, m_sql.size(), edits(0, count, true));
        return result;
    }

private:
    // BEGIN ... END [;] split at its top-level semicolons, or nothing when the text is not such a block.
    std::optional<QList<BlockStep>> blockSteps() const {
        qsizetype last = m_tokens.size() - 1;
        if (last < 1 || !m_tokens[0].isWord(QLatin1String("BEGIN")))
            return std::nullopt;
        if (m_tokens[last].isOperator(QLatin1String(";")))
            --last;
        if (last < 1 || !m_tokens[last].isWord(QLatin1String("END")))
            return std::nullopt;

        QList<BlockStep> steps;
        qsizetype pieceFirst = 1;
        qsizetype pieceBegin = m_tokens[0].end();
        int depth = 0;
        for (qsizetype i = 1; i <= last; ++i) {
            const SqlToken& token = m_tokens[i];
            if (token.isOperator(QLatin1String("(")))
                ++depth;
            else if (token.isOperator(QLatin1String(")")))
                depth = std::max(0, depth - 1);
            const bool separator = i == last || (depth == 0 && token.isOperator(QLatin1String(";")));
            if (!separator)
                continue;
            if (!addStep(pieceFirst, i, pieceBegin, token.offset, steps))
                return std::nullopt;
            pieceFirst = i + 1;
            pieceBegin = token.end();
        }
        return steps;
    }

    // One piece of a block body: tokens [first, last), source text [begin, end). False when the piece is
    // a bare END or BEGIN: run on its own the engine would read it as ending or opening a transaction
    // instead of refusing it, so such a text is not taken as a block.
    bool addStep(qsizetype first, qsizetype last, qsizetype begin, qsizetype end,
                 QList<BlockStep>& steps) const {
        const qsizetype count = last - first;
        if (count == 0)
            return true;
        const SqlToken& head = m_tokens[first];
        if (count == 1 && head.isWord(QLatin1String("NULL")))
            return true;
        if (count == 1 && (head.isWord(QLatin1String("END")) || head.isWord(QLatin1String("BEGIN"))))
            return false;
        const bool bareOrWork =
            count == 1 || (count == 2 && m_tokens[first + 1].isWord(QLatin1String("WORK")));
        if (bareOrWork && head.isWord(QLatin1String("COMMIT"))) {
            steps.append(BlockStep{BlockStep::Kind::Commit, {}});
            return true;
        }
        if (bareOrWork && head.isWord(QLatin1String("ROLLBACK"))) {
            steps.append(BlockStep{BlockStep::Kind::Rollback, {}});
            return true;
        }
        if (startsStatement(head)) {
            steps.append(BlockStep{BlockStep::Kind::Statement,
                                   render(begin, end, edits(first, last, true)).trimmed()});
            return true;
        }
        if (std::optional<QString> call = procedureCall(first, last)) {
            steps.append(BlockStep{BlockStep::Kind::Statement, *call});
            return true;
        }
        // Declarations, assignments, nested blocks, IF, loops: the engine's own error reaches the user.
        steps.append(
            BlockStep{BlockStep::Kind::Statement, m_sql.mid(begin, end - begin).trimmed().toString()});
        return true;
    }

    // NAME or NAME(args) over tokens [first, last): the routine registered under the full name is called
    // in a SELECT. Nothing when the piece is not exactly that.
    std::optional<QString> procedureCall(qsizetype first, qsizetype last) const {
        if (m_tokens[first].kind != Kind::Identifier)
            return std::nullopt;
        const qsizetype nameLast = chainEnd(first, last);
        if (nameLast == first && isPlSqlKeyword(m_tokens[first]))
            return std::nullopt;
        QString call = QStringLiteral("SELECT \"") + joinedName(first, nameLast) + u'"';
        const qsizetype open = nameLast + 1;
        if (open == last)
            return call + QStringLiteral("()");
        if (!m_tokens[open].isOperator(QLatin1String("(")) || closingParenthesis(open, last) != last - 1)
            return std::nullopt;
        return call + render(m_tokens[open].offset, m_tokens[last - 1].end(), edits(open, last, false));
    }

    // The index of the parenthesis closing the one at `open`, or -1 before `last`.
    qsizetype closingParenthesis(qsizetype open, qsizetype last) const {
        int depth = 0;
        for (qsizetype i = open; i < last; ++i) {
            if (m_tokens[i].isOperator(QLatin1String("(")))
                ++depth;
            else if (m_tokens[i].isOperator(QLatin1String(")")) && --depth == 0)
                return i;
        }
        return -1;
    }

    // The last identifier of the dotted chain starting at `first` (identifiers joined by dots, blanks
    // allowed around the dots, a comment ends the chain).
    qsizetype chainEnd(qsizetype first, qsizetype last) const {
        qsizetype i = first;
        while (i + 2 < last && m_tokens[i + 1].isOperator(QLatin1String(".")) && !m_commentBefore[i + 1] &&
               m_tokens[i + 2].kind == Kind::Identifier && !m_commentBefore[i + 2])
            i += 2;
        return i;
    }

    // The chain's identifiers from `first` to `last` (both included) upper-cased and joined by dots.
    QString joinedName(qsizetype first, qsizetype last) const {
        QString name;
        for (qsizetype i = first; i <= last; i += 2) {
            if (i > first)
                name += u'.';
            name += m_tokens[i].text.toString().toUpper();
        }
        return name;
    }

    // Dotted names, SYSDATE and USER, DELETE without FROM, over tokens [first, last). `atStart` says
    // whether `first` opens a statement; a semicolon opens the next one.
    QList<Edit> edits(qsizetype first, qsizetype last, bool atStart) const {
        QList<Edit> result;
        for (qsizetype i = first; i < last; ++i) {
            const SqlToken& token = m_tokens[i];
            const bool statementStart = atStart;
            atStart = token.isOperator(QLatin1String(";"));
            if (token.kind != Kind::Identifier)
                continue;
            if (statementStart && token.isWord(QLatin1String("DELETE")) && i + 1 < last) {
                const SqlToken& target = m_tokens[i + 1];
                if ((target.kind == Kind::Identifier && !target.isWord(QLatin1String("FROM"))) ||
                    target.kind == Kind::QuotedIdentifier)
                    result.append(Edit{target.offset, target.offset, QStringLiteral("FROM ")});
                continue;
            }
            i = rewriteChain(i, last, result);
        }
        return result;
    }

    // Rewrites the dotted chain starting at identifier `first` when it names an object of the dialect's
    // schemas, a sequence, or SYSDATE / USER. Returns the index of the chain's last token.
    qsizetype rewriteChain(qsizetype first, qsizetype last, QList<Edit>& result) const {
        const qsizetype chainLast = chainEnd(first, last);
        const qsizetype parts = (chainLast - first) / 2 + 1;
        const bool dotAfter = chainLast + 1 < last && m_tokens[chainLast + 1].isOperator(QLatin1String("."));
        // A chain continued by a quoted name or *, or the tail of such a chain, or a database link name.
        const bool partOfLarger =
            dotAfter || (first > 0 && (m_tokens[first - 1].isOperator(QLatin1String(".")) ||
                                       m_tokens[first - 1].isOperator(QLatin1String("@"))));
        if (partOfLarger)
            return chainLast;
        const bool call = chainLast + 1 < last && m_tokens[chainLast + 1].isOperator(QLatin1String("("));
        const bool schema = m_schemas.contains(m_tokens[first].text.toString().toUpper());
        const SqlToken& tail = m_tokens[chainLast];
        const qsizetype begin = m_tokens[first].offset;
        const qsizetype end = tail.end();

        if (parts >= 2 && (tail.isWord(QLatin1String("NEXTVAL")) || tail.isWord(QLatin1String("CURRVAL")))) {
            if ((parts == 3 && schema) || (parts == 2 && !schema)) {
                result.append(Edit{begin, end,
                                   u'"' + tail.text.toString().toUpper() + QStringLiteral("\"('") +
                                       joinedName(first, chainLast - 2) + QStringLiteral("')")});
                return chainLast;
            }
        }
        if (schema && parts == 2) {
            result.append(Edit{begin, end, u'"' + joinedName(first, chainLast) + u'"'});
        } else if (schema && parts == 3) {
            // A packaged function without parentheses is still a call.
            result.append(Edit{begin, end,
                               u'"' + joinedName(first, chainLast) +
                                   (call ? QStringLiteral("\"") : QStringLiteral("\"()"))});
        } else if (parts == 1 && !call &&
                   (tail.isWord(QLatin1String("SYSDATE")) || tail.isWord(QLatin1String("USER")))) {
            // After AS the word is a column alias, not a value.
            if (first == 0 || !m_tokens[first - 1].isWord(QLatin1String("AS")))
                result.append(
                    Edit{begin, end, u'"' + tail.text.toString().toUpper() + QStringLiteral("\"()")});
        }
        return chainLast;
    }

    // The source text [begin, end) with the edits falling inside it applied.
    QString render(qsizetype begin, qsizetype end, const QList<Edit>& edits) const {
        QString out;
        out.reserve(end - begin + 16 * edits.size());
        qsizetype pos = begin;
        for (const Edit& edit : edits) {
            if (edit.begin < pos || edit.end > end)
                continue;
            out += m_sql.mid(pos, edit.begin - pos);
            out += edit.text;
            pos = edit.end;
        }
        out += m_sql.mid(pos, end - pos);
        return out;
    }

    QStringView m_sql;
    const QSet<QString>& m_schemas;
    QList<SqlToken> m_tokens;    // significant tokens only
    QList<bool> m_commentBefore; // a comment lies between token i - 1 and token i
};

} // namespace

void SqlTranslator::setSchemas(const QStringList& schemaNames) {
    m_schemas.clear();
    for (const QString& name : schemaNames) {
        const QString upper = name.trimmed().toUpper();
        if (!upper.isEmpty())
            m_schemas.insert(upper);
    }
    m_cache.clear();
}

void SqlTranslator::setViewWrites(const ViewWrites& writes) {
    m_viewWrites = writes;
    m_cache.clear();
}

QStringList SqlTranslator::schemas() const {
    QStringList names(m_schemas.begin(), m_schemas.end());
    names.sort();
    return names;
}

const TranslatedStatement& SqlTranslator::translate(const QString& oracleSql) {
    auto found = m_cache.constFind(oracleSql);
    if (found == m_cache.constEnd()) {
        // Screens reuse a few hundred texts at most; texts that vary without end must not grow the cache
        // for the life of the connection, so past the limit it starts over.
        if (m_cache.size() >= kMaxCachedTranslations)
            m_cache.clear();
        found = m_cache.insert(oracleSql,
                               std::make_shared<const TranslatedStatement>(translateUncached(oracleSql)));
    }
    return **found;
}

TranslatedStatement SqlTranslator::translateUncached(const QString& oracleSql) const {
    TranslatedStatement translated = Rewriter(oracleSql, m_schemas).translate();
    if (translated.kind == TranslatedStatement::Kind::Plain)
        translated.sql = m_viewWrites.redirect(translated.sql);
    return translated;
}

} // namespace platform::db
