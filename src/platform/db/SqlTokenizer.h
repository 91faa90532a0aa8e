#pragma once

#include <QLatin1String>
#include <QList>
#include <QStringView>

namespace platform::db {

// One lexical unit of a statement in the Oracle dialect. Tokens cover the text completely and in order,
// blanks and comments included, so a rewriter can copy everything it does not change byte for byte.
struct SqlToken {
    enum class Kind {
        Whitespace,
        Comment,          // -- to the end of the line, or /* ... */
        StringLiteral,    // '...' with '' for a quote
        QuotedIdentifier, // "..." with "" for a double quote
        Identifier,       // unquoted name or keyword
        Number,           // 123, 1.5, .5, 1e3
        BindParameter,    // :NAME, :1
        Operator,         // punctuation and operators: || <= >= <> != := ( ) , . ; + - * / = < > % @
        Other             // any other character, kept as it is
    };

    Kind kind = Kind::Other;
    qsizetype offset = 0; // position in the tokenized text
    QStringView text;     // points into the tokenized text: that text must outlive the token
    // False for a literal, quoted name or block comment that the end of the text cut off. Such text is
    // not ours to reject: it goes to the engine as it is.
    bool terminated = true;

    qsizetype end() const { return offset + text.size(); }
    bool isSignificant() const { return kind != Kind::Whitespace && kind != Kind::Comment; }
    // An unquoted identifier spelled `word`, ignoring case (keywords are matched this way).
    bool isWord(QLatin1String word) const {
        return kind == Kind::Identifier && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOperator(QLatin1String op) const { return kind == Kind::Operator && text == op; }
};

// Oracle's lexical rules, written out by hand: a regular expression over the whole text cannot tell a
// quote inside a comment from one that opens a literal.
class SqlTokenizer {
public:
    static QList<SqlToken> tokenize(QStringView sql);
};

} // namespace platform::db
