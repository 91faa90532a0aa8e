/*
 * Checks the text work behind the search dialogs without a database: statements go in as strings
 * or line lists and the resulting text is compared exactly. The framed form wraps the caller's
 * statement in a subselect followed by two marker comments. applyWhere and applyOrderBy then edit
 * the lines around those markers, so a frame has to exist first. condition returns a predicate
 * and, apart from it, the value to bind. reorderedStatement needs no frame and rewrites one plain
 * statement.
 */
#include "framework/SearchClauses.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlLines.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using framework::SearchClauses;
using platform::db::SqlLines;
using CaseMode = SearchClauses::CaseMode;

namespace {

// Gives applyWhere and applyOrderBy a statement that already has its markers: five lines without
// an order, six with one.
SqlLines framed(const QString& sql, const QString& order = {}) {
    SqlLines lines;
    lines.setLines(SearchClauses::framedStatement(sql, order));
    return lines;
}

} // namespace

TEST(SearchClauses, FramesTheCallersStatementBetweenTheMarkers) {
    // The caller's statement stays whole on the line at index 1, and both markers are there even
    // before any condition or order exists.
    EXPECT_EQ(SearchClauses::framedStatement(QStringLiteral("SELECT A FROM T"), {}),
              (QStringList{"SELECT * FROM (", "SELECT A FROM T", ")", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */"}));
    // The sort name is trimmed before it is quoted, and its line follows the ORDER BY marker as
    // the last one.
    EXPECT_EQ(
        SearchClauses::framedStatement(QStringLiteral("SELECT A FROM T"), QStringLiteral("  NOME ")).last(),
        QStringLiteral("ORDER BY \"NOME\""));
    // A name made only of blanks counts as no order, so no sixth line with an empty quoted name is
    // added.
    EXPECT_EQ(SearchClauses::framedStatement(QStringLiteral("SELECT A FROM T"), QStringLiteral("   ")).size(),
              5);
}

TEST(SearchClauses, QuotedNameDoublesInnerQuotes) {
    EXPECT_EQ(SearchClauses::quotedName(QStringLiteral("Descrição")), QStringLiteral("\"Descrição\""));
    EXPECT_EQ(SearchClauses::quotedName(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
    // With the inner quote doubled, the rest of the text stays part of one identifier and cannot
    // turn into a condition.
    EXPECT_EQ(SearchClauses::quotedName(QStringLiteral("X\" OR 1=1 --")),
              QStringLiteral("\"X\"\" OR 1=1 --\""));
}

// Accented letters pass through unchanged both ways, so the result can differ from what a
// database's UPPER gives: óleo becomes óLEO, not ÓLEO.
TEST(SearchClauses, OwnCaseChangeTouchesOnlyAToZ) {
    EXPECT_EQ(SearchClauses::asciiUpper(QStringLiteral("óleo diesel ç")), QStringLiteral("óLEO DIESEL ç"));
    EXPECT_EQ(SearchClauses::asciiLower(QStringLiteral("ÓLEO DIESEL Ç")), QStringLiteral("Óleo diesel Ç"));
}

TEST(SearchClauses, RowIdInAnyLetterCase) {
    EXPECT_TRUE(SearchClauses::isRowId(QStringLiteral("ROWID")));
    EXPECT_TRUE(SearchClauses::isRowId(QStringLiteral("RowId")));
    // The whole name has to match; starting with ROWID is not enough.
    EXPECT_FALSE(SearchClauses::isRowId(QStringLiteral("ROWID_1")));
    EXPECT_FALSE(SearchClauses::isRowId(QStringLiteral("ID")));
}

// One row of the operator table. The texts are UTF-8 bytes holding accented letters, so the test
// converts them with QString::fromUtf8.
struct ConditionCase {
    const char* op;
    CaseMode mode;
    const char* typed;
    const char* predicate;
    const char* value;
};

class SearchConditionTable : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(SearchConditionTable, BuildsPredicateAndBoundValue) {
    const ConditionCase& c = GetParam();
    const auto result = SearchClauses::condition(QStringLiteral("Descrição"), QString::fromUtf8(c.op), c.mode,
                                                 QString::fromUtf8(c.typed));
    // The typed text appears in the value alone, while the predicate names just the parameter.
    // That is why d'água needs no quote doubling.
    EXPECT_EQ(result.predicateText, QString::fromUtf8(c.predicate));
    EXPECT_EQ(result.value, QString::fromUtf8(c.value));
}

// Contendo puts % on both sides, Iniciado after the text and Finalizado before it; the symbols
// bind the text without wildcards. In the first row " óleo " is trimmed, changed to óLEO and
// wrapped as %óLEO%, and the column gets the matching UPPER. Identical leaves both column and text
// as they are.
INSTANTIATE_TEST_SUITE_P(
    Operators, SearchConditionTable,
    ::testing::Values(
        ConditionCase{"Contendo", CaseMode::Upper, " óleo ", "UPPER(\"Descrição\") LIKE :VALOR_PESQUISA",
                      "%óLEO%"},
        ConditionCase{"Iniciado", CaseMode::Lower, "ÓLEO", "LOWER(\"Descrição\") LIKE :VALOR_PESQUISA",
                      "Óleo%"},
        ConditionCase{"Finalizado", CaseMode::Identical, "Óleo", "\"Descrição\" LIKE :VALOR_PESQUISA",
                      "%Óleo"},
        ConditionCase{"=", CaseMode::Identical, "d'água", "\"Descrição\" = :VALOR_PESQUISA", "d'água"},
        ConditionCase{"<", CaseMode::Upper, "b", "UPPER(\"Descrição\") < :VALOR_PESQUISA", "B"},
        ConditionCase{"<=", CaseMode::Upper, "b", "UPPER(\"Descrição\") <= :VALOR_PESQUISA", "B"},
        ConditionCase{">", CaseMode::Upper, "b", "UPPER(\"Descrição\") > :VALOR_PESQUISA", "B"},
        ConditionCase{">=", CaseMode::Upper, "b", "UPPER(\"Descrição\") >= :VALOR_PESQUISA", "B"},
        ConditionCase{"<>", CaseMode::Upper, "b", "UPPER(\"Descrição\") <> :VALOR_PESQUISA", "B"}));

// Operators are the dialog's own words and symbols. LIKE is what some of them produce, not a name
// that can be passed in.
TEST(SearchClauses, UnknownOperatorIsRefused) {
    EXPECT_THROW(SearchClauses::condition(QStringLiteral("A"), QStringLiteral("LIKE"), CaseMode::Upper, {}),
                 platform::db::DataSetError);
}

// The condition is replaced rather than added to, so there is one WHERE line after two searches
// and the order line below its marker stays last.
TEST(SearchClauses, SecondSearchReplacesTheFirstAndKeepsTheOrder) {
    SqlLines sql = framed(QStringLiteral("SELECT A FROM T"), QStringLiteral("A"));
    SearchClauses::applyWhere(sql, QStringLiteral("\"A\" = :VALOR_PESQUISA"));
    SearchClauses::applyWhere(sql, QStringLiteral("\"A\" LIKE :VALOR_PESQUISA"));
    EXPECT_EQ(sql.lines(),
              (QStringList{"SELECT * FROM (", "SELECT A FROM T", ")", "/* Clausula WHERE */",
                           "WHERE \"A\" LIKE :VALOR_PESQUISA", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
}

// The marker tells applyWhere where the condition belongs. Without it the call throws instead of
// guessing a place.
TEST(SearchClauses, WhereWithoutMarkerIsRefused) {
    SqlLines sql;
    sql.setLines({QStringLiteral("SELECT A FROM T")});
    EXPECT_THROW(SearchClauses::applyWhere(sql, QStringLiteral("1 = 1")), platform::db::DataSetError);
}

// Asking twice for the same column leaves one ascending order line. Direction is not toggled here,
// unlike in reorderedStatement.
TEST(SearchClauses, OrderByReplacesTheTailAndKeepsTheCondition) {
    SqlLines sql = framed(QStringLiteral("SELECT A, B FROM T"), QStringLiteral("A"));
    SearchClauses::applyWhere(sql, QStringLiteral("\"A\" = :VALOR_PESQUISA"));
    SearchClauses::applyOrderBy(sql, QStringLiteral("B"));
    SearchClauses::applyOrderBy(sql, QStringLiteral("B"));
    EXPECT_EQ(sql.lines(),
              (QStringList{"SELECT * FROM (", "SELECT A, B FROM T", ")", "/* Clausula WHERE */",
                           "WHERE \"A\" = :VALOR_PESQUISA", "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

// Line breaks become spaces and the clause words are rewritten in lower case. The direction also
// goes into a trailing comment, and feeding the result back in flips it: ASC, DESC, then ASC
// again.
TEST(SearchClauses, OldestTitleClickTogglesDirectionAndKeepsCondition) {
    const QString first = SearchClauses::reorderedStatement(
        QStringLiteral("SELECT A, B FROM T\nWHERE B LIKE :WordSearch\nORDER BY A\n"), QStringLiteral("B"));
    EXPECT_EQ(first, QStringLiteral(
                         "SELECT A, B FROM T where B LIKE :WordSearch order by \"B\" ASC /* ORDER ASC */"));
    const QString second = SearchClauses::reorderedStatement(first, QStringLiteral("B"));
    EXPECT_EQ(
        second,
        QStringLiteral("SELECT A, B FROM T where B LIKE :WordSearch order by \"B\" DESC /* ORDER DESC */"));
    const QString third = SearchClauses::reorderedStatement(second, QStringLiteral("B"));
    EXPECT_EQ(third, first);
    // A different column starts at ASC although the statement passed in was sorted DESC.
    const QString other = SearchClauses::reorderedStatement(second, QStringLiteral("A"));
    EXPECT_EQ(other, QStringLiteral(
                         "SELECT A, B FROM T where B LIKE :WordSearch order by \"A\" ASC /* ORDER ASC */"));
}

TEST(SearchClauses, OldestTitleClickWithoutClauses) {
    EXPECT_EQ(SearchClauses::reorderedStatement(QStringLiteral("select a from t"), QStringLiteral("A")),
              QStringLiteral("select a from t order by \"A\" ASC /* ORDER ASC */"));
    // An existing ordering is found in any letter case and replaced, not extended.
    EXPECT_EQ(
        SearchClauses::reorderedStatement(QStringLiteral("select a from t Order By b"), QStringLiteral("A")),
        QStringLiteral("select a from t order by \"A\" ASC /* ORDER ASC */"));
    // An ordering that is exactly the clicked name in quotes is dropped, as the dialog always did.
    EXPECT_EQ(SearchClauses::reorderedStatement(QStringLiteral("select a from t where a > 1 order by \"A\""),
                                                QStringLiteral("A")),
              QStringLiteral("select a from t where a > 1"));
}
