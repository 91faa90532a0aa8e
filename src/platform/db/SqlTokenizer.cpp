/*
 * Cuts a statement into consecutive tokens in a single pass from left to right. The loop notes
 * where a token starts, lets next() recognise its kind and move the shared position past it, then
 * takes the text in between as the token. As next() moves at least one character on, the loop ends
 * and no text is lost or covered twice. Malformed input raises no error: an unclosed quote or
 * block comment runs to the end and is flagged, and an unknown character becomes a token of its
 * own.
 */
#include "SqlTokenizer.h"

namespace platform::db {

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Oracle accepts letters of the database character set in unquoted names; taking non-ASCII letters into
// the name keeps a word such as SYSDATEÇ from being read as SYSDATE followed by something else.
bool isIdentifierStart(QChar c) {
    return isAsciiLetter(c) || c == u'_' || (c.unicode() > 127 && c.isLetter());
}

bool isIdentifierPart(QChar c) {
    return isIdentifierStart(c) || isDigit(c) || c == u'$' || c == u'#' ||
           (c.unicode() > 127 && c.isLetterOrNumber());
}

bool isBlank(QChar c) {
    return c.isSpace();
}

class Lexer {
public:
    explicit Lexer(QStringView sql) : m_sql(sql) {}

    QList<SqlToken> run() {
        QList<SqlToken> tokens;
        while (m_pos < m_sql.size()) {
            const qsizetype start = m_pos;
            bool terminated = true;
            const SqlToken::Kind kind = next(terminated);
            tokens.append(SqlToken{kind, start, m_sql.mid(start, m_pos - start), terminated});
        }
        return tokens;
    }

private:
    // Past the end this gives a null character, which matches no test below, so looking ahead
    // needs no bounds check.
    QChar at(qsizetype i) const { return i < m_sql.size() ? m_sql[i] : QChar(); }

    // The order of the tests matters: comments come before operators, or "--" would become two
    // minus signs, and numbers come before the lone dot, so ".5" stays whole. The caller must
    // ensure a character is left.
    SqlToken::Kind next(bool& terminated) {
        const QChar c = m_sql[m_pos];
        const QChar c1 = at(m_pos + 1);

        if (isBlank(c)) {
            while (m_pos < m_sql.size() && isBlank(m_sql[m_pos]))
                ++m_pos;
            return SqlToken::Kind::Whitespace;
        }
        if (c == u'-' && c1 == u'-') {
            // The line break stays out of the comment and starts the next whitespace token.
            while (m_pos < m_sql.size() && m_sql[m_pos] != u'\n' && m_sql[m_pos] != u'\r')
                ++m_pos;
            return SqlToken::Kind::Comment;
        }
        if (c == u'/' && c1 == u'*') {
            const qsizetype close = m_sql.indexOf(u"*/", m_pos + 2);
            terminated = close >= 0;
            m_pos = terminated ? close + 2 : m_sql.size();
            return SqlToken::Kind::Comment;
        }
        if (c == u'\'') {
            terminated = skipQuoted(u'\'');
            return SqlToken::Kind::StringLiteral;
        }
        if (c == u'"') {
            terminated = skipQuoted(u'"');
            return SqlToken::Kind::QuotedIdentifier;
        }
        if (isIdentifierStart(c)) {
            while (m_pos < m_sql.size() && isIdentifierPart(m_sql[m_pos]))
                ++m_pos;
            return SqlToken::Kind::Identifier;
        }
        if (isDigit(c) || (c == u'.' && isDigit(c1))) {
            skipNumber();
            return SqlToken::Kind::Number;
        }
        // Digits may come first here, unlike in a name, so ":1" is a parameter; ":=" fails the
        // test and is matched as an operator below.
        if (c == u':' && isIdentifierPart(c1)) {
            ++m_pos;
            while (m_pos < m_sql.size() && isIdentifierPart(m_sql[m_pos]))
                ++m_pos;
            return SqlToken::Kind::BindParameter;
        }
        static constexpr char16_t twoCharOperators[][3] = {u"||", u"<=", u">=", u"<>", u"!=", u":="};
        for (const auto& op : twoCharOperators) {
            if (c == op[0] && c1 == op[1]) {
                m_pos += 2;
                return SqlToken::Kind::Operator;
            }
        }
        ++m_pos;
        if (QStringView(u"(),.;+-*/=<>%@:").contains(c))
            return SqlToken::Kind::Operator;
        return SqlToken::Kind::Other;
    }

    // From an opening quote to its closing one; a doubled quote stands for one quote and does not close.
    bool skipQuoted(QChar quote) {
        ++m_pos;
        while (m_pos < m_sql.size()) {
            if (m_sql[m_pos] == quote) {
                // In 'it''s' the pair is skipped and the last quote closes. A quote at the very
                // end of the text has no follower, so it closes too.
                if (at(m_pos + 1) == quote) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return true;
            }
            ++m_pos;
        }
        return false;
    }

    void skipNumber() {
        while (m_pos < m_sql.size() && isDigit(m_sql[m_pos]))
            ++m_pos;
        // A dot belongs to the number only before a digit: "1..5" gives "1", "." and ".5". For
        // ".5" the loop above consumes nothing and this branch takes it all.
        if (at(m_pos) == u'.' && isDigit(at(m_pos + 1))) {
            ++m_pos;
            while (m_pos < m_sql.size() && isDigit(m_sql[m_pos]))
                ++m_pos;
        }
        const QChar e = at(m_pos);
        if (e == u'e' || e == u'E') {
            const QChar sign = at(m_pos + 1);
            if (isDigit(sign)) {
                m_pos += 1;
            } else if ((sign == u'+' || sign == u'-') && isDigit(at(m_pos + 2))) {
                m_pos += 2;
            } else {
                // Without exponent digits the letter is left for the next token: "1e" gives the
                // number "1" and the identifier "e".
                return;
            }
            while (m_pos < m_sql.size() && isDigit(m_sql[m_pos]))
                ++m_pos;
        }
    }

    QStringView m_sql;
    qsizetype m_pos = 0;
};

} // namespace

QList<SqlToken> SqlTokenizer::tokenize(QStringView sql) {
    return Lexer(sql).run();
}

} // namespace platform::db
