/*
 * Checks that SQL text is cut into tokens by Oracle's lexical rules and that the tokens put
 * together give the text back. The table cases turn the tokens into "Kind:text" strings and
 * compare whole lists, so a missing, extra or misplaced token fails. Separate tests cover text
 * that ends inside a token, the offsets, and keyword matching. A token's text is a view into the
 * source, so each test holds its input in a named string while it reads the tokens.
 */
#include "platform/db/SqlTokenizer.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>

using platform::db::SqlToken;
using platform::db::SqlTokenizer;
using Kind = SqlToken::Kind;

namespace {

// The switch has no default, so a compiler can warn when a new kind is not listed here.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Whitespace:
        return "Whitespace";
    case Kind::Comment:
        return "Comment";
    case Kind::StringLiteral:
        return "StringLiteral";
    case Kind::QuotedIdentifier:
        return "QuotedIdentifier";
    case Kind::Identifier:
        return "Identifier";
    case Kind::Number:
        return "Number";
    case Kind::BindParameter:
        return "BindParameter";
    case Kind::Operator:
        return "Operator";
    case Kind::Other:
        return "Other";
    }
    // Reached for a value outside the listed kinds, so that the function still returns a string.
    return "?";
}

// "Kind:text" per token, for readable comparisons.
QStringList describe(const QList<SqlToken>& tokens) {
    QStringList out;
    for (const SqlToken& token : tokens)
        out << QString::fromLatin1(kindName(token.kind)) + u':' + token.text.toString();
    return out;
}

struct TokenCase {
    const char* input;
    // The first colon divides kind from text, so the bind :NAME is written BindParameter::NAME and
    // the operator := is Operator::=.
    std::vector<const char*> expected; // "Kind:text"
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TokenCase.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class TokenizerCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerCases, SplitsAsOracleDoes) {
    const QString input = QString::fromUtf8(GetParam().input);
    QStringList expected;
    for (const char* item : GetParam().expected)
        expected << QString::fromUtf8(item);
    EXPECT_EQ(describe(SqlTokenizer::tokenize(input)), expected) << GetParam().input;
}

// Operators take the longest match: in :OLD_X:=1 the bind name ends at the second colon, which
// joins the equals sign as := before the number. A lone | or ! is Other, since only || and != are
// operators. A line comment ends before its newline, which becomes whitespace, and a quote inside
// a comment opens no literal. Accented letters belong to names, and empty text gives no tokens.
INSTANTIATE_TEST_SUITE_P(
    Lexical, TokenizerCases,
    ::testing::Values(
        TokenCase{"a.b", {"Identifier:a", "Operator:.", "Identifier:b"}},
        TokenCase{"velda_fro.sq$x#1", {"Identifier:velda_fro", "Operator:.", "Identifier:sq$x#1"}},
        TokenCase{"'it''s' x", {"StringLiteral:'it''s'", "Whitespace: ", "Identifier:x"}},
        TokenCase{"'' ''''", {"StringLiteral:''", "Whitespace: ", "StringLiteral:''''"}},
        TokenCase{"\"a\"\"b\".c", {"QuotedIdentifier:\"a\"\"b\"", "Operator:.", "Identifier:c"}},
        TokenCase{":NAME,:1 := :",
                  {"BindParameter::NAME", "Operator:,", "BindParameter::1",
                   "Whitespace: ", "Operator::=", "Whitespace: ", "Operator::"}},
        TokenCase{":OLD_X:=1", {"BindParameter::OLD_X", "Operator::=", "Number:1"}},
        TokenCase{"123 1.5 .5 1e3 1.5E-3 2e+1",
                  {"Number:123", "Whitespace: ", "Number:1.5", "Whitespace: ", "Number:.5", "Whitespace: ",
                   "Number:1e3", "Whitespace: ", "Number:1.5E-3", "Whitespace: ", "Number:2e+1"}},
        // An exponent needs digits; otherwise the letter starts a name.
        TokenCase{"1e 1ex", {"Number:1", "Identifier:e", "Whitespace: ", "Number:1", "Identifier:ex"}},
        TokenCase{"x-1", {"Identifier:x", "Operator:-", "Number:1"}},
        TokenCase{"a--b 'c'\nd", {"Identifier:a", "Comment:--b 'c'", "Whitespace:\n", "Identifier:d"}},
        TokenCase{"a/*x'y*/b/c",
                  {"Identifier:a", "Comment:/*x'y*/", "Identifier:b", "Operator:/", "Identifier:c"}},
        TokenCase{"||<=>=<>!=", {"Operator:||", "Operator:<=", "Operator:>=", "Operator:<>", "Operator:!="}},
        TokenCase{"(),.;+-*/=<>%@",
                  {"Operator:(", "Operator:)", "Operator:,", "Operator:.", "Operator:;", "Operator:+",
                   "Operator:-", "Operator:*", "Operator:/", "Operator:=", "Operator:<>", "Operator:%",
                   "Operator:@"}},
        TokenCase{"a ? [b] |!",
                  {"Identifier:a", "Whitespace: ", "Other:?", "Whitespace: ", "Other:[", "Identifier:b",
                   "Other:]", "Whitespace: ", "Other:|", "Other:!"}},
        TokenCase{" \t\r\n x", {"Whitespace: \t\r\n ", "Identifier:x"}},
        TokenCase{
            "_x DESCRIÇÃO Ésysdate",
            {"Identifier:_x", "Whitespace: ", "Identifier:DESCRIÇÃO", "Whitespace: ", "Identifier:Ésysdate"}},
        TokenCase{"", {}}));

TEST(SqlTokenizer, MarksTextCutOffByTheEnd) {
    struct Case {
        const char* input;
        Kind kind;
    };
    // In 'a'' the last two quotes are one escaped quote, so the literal is still open when the
    // text ends.
    for (const Case& c : {Case{"x 'abc", Kind::StringLiteral}, Case{"x 'a''", Kind::StringLiteral},
                          Case{"x \"abc", Kind::QuotedIdentifier}, Case{"x /* abc", Kind::Comment}}) {
        const QString input = QString::fromUtf8(c.input);
        const QList<SqlToken> tokens = SqlTokenizer::tokenize(input);
        // The checks below call last(), which must not be used on an empty list.
        ASSERT_FALSE(tokens.isEmpty()) << c.input;
        EXPECT_EQ(tokens.last().kind, c.kind) << c.input;
        EXPECT_FALSE(tokens.last().terminated) << c.input;
        // An unclosed token takes the rest of the text, so nothing after its opening mark is read
        // as SQL.
        EXPECT_EQ(tokens.last().end(), input.size()) << c.input;
    }
    // The line comment at the end counts as terminated although no newline follows it.
    const QString closed = QStringLiteral("'a' \"b\" /* c */ -- d");
    for (const SqlToken& token : SqlTokenizer::tokenize(closed))
        EXPECT_TRUE(token.terminated) << token.text.toString().toStdString();
}

// The rewriter copies everything it does not change from the tokens' places in the source: the tokens
// must tile the text exactly.
TEST(SqlTokenizer, TokensCoverTheTextInOrder) {
    // The inputs mix ordinary SQL with unclosed text, stray dots and colons, a no-break space and
    // an emoji. The emoji takes two UTF-16 units, and offsets count units, not characters.
    const QStringList inputs = {
        QStringLiteral("SELECT * FROM (\nselect a.b, 'x;y' c from velda.t -- fim\n)\n/* Clausula WHERE */\n"),
        QStringLiteral("begin\nPKG.P(:ID);\ncommit ;\nend ;"),
        QStringLiteral("select 'unterminated"),
        QStringLiteral("/* open comment"),
        QStringLiteral(":= : :x .5. 1..2 \"q\"\"\" ''"),
        QStringLiteral("é ü \u00a0 \U0001F600 x")};
    for (const QString& input : inputs) {
        const QList<SqlToken> tokens = SqlTokenizer::tokenize(input);
        // Holds the place where the next token must start: a gap or an overlap shows up as a
        // different offset.
        qsizetype pos = 0;
        QString joined;
        for (const SqlToken& token : tokens) {
            EXPECT_EQ(token.offset, pos) << input.toStdString();
            EXPECT_FALSE(token.text.isEmpty()) << input.toStdString();
            EXPECT_EQ(token.text, QStringView(input).mid(token.offset, token.text.size()));
            pos = token.end();
            joined += token.text;
        }
        // The offsets alone would not notice tokens missing at the end of the text; the joined
        // string does.
        EXPECT_EQ(joined, input);
    }
}

TEST(SqlTokenizer, WordsMatchIgnoringCaseButOnlyUnquoted) {
    const QString input = QStringLiteral("Begin \"BEGIN\" 'begin' begin_x");
    QList<SqlToken> significant;
    for (const SqlToken& token : SqlTokenizer::tokenize(input))
        if (token.isSignificant())
            significant << token;
    // The four entries are read by index below, so a wrong count must stop the test here.
    ASSERT_EQ(significant.size(), 4);
    // The first word matches although it is written Begin. The quoted name, the literal and the
    // longer begin_x must not match, or they could be taken for the start of a block.
    EXPECT_TRUE(significant[0].isWord(QLatin1String("BEGIN")));
    EXPECT_FALSE(significant[1].isWord(QLatin1String("BEGIN")));
    EXPECT_FALSE(significant[2].isWord(QLatin1String("BEGIN")));
    EXPECT_FALSE(significant[3].isWord(QLatin1String("BEGIN")));
}

} // namespace
