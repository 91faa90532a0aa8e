/*
 * Checks the rewriting of Oracle SQL for an engine without schemas, packages or anonymous blocks.
 * Dotted names of known schemas become one quoted name, sequence values, SYSDATE and USER become
 * function calls, and a block is split into steps. Two parameterised suites, one for plain
 * statements and one for blocks, run each case through translateUncached on a fresh translator.
 * The cache tests call translate instead, which returns a reference to a stored answer. The
 * schemas must be set before translating, because they decide which dotted names are rewritten.
 */
#include "platform/db/SqlTranslator.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using platform::db::BlockStep;
using platform::db::SqlTranslator;
using platform::db::TranslatedStatement;

namespace platform::db {

// Readable failures: gtest prints these instead of raw bytes.
void PrintTo(const BlockStep& step, std::ostream* os) {
    // Indexed by the enum's value, so the names must keep the order of BlockStep::Kind, and a new
    // kind needs an entry here.
    static const char* const names[] = {"Statement", "Commit", "Rollback"};
    *os << names[static_cast<int>(step.kind)] << "{" << step.sql.toStdString() << "}";
}

// The vector comparison in the block suite finds this operator by argument-dependent lookup, which
// is why it sits in the namespace of BlockStep.
bool operator==(const BlockStep& a, const BlockStep& b) {
    return a.kind == b.kind && a.sql == b.sql;
}

} // namespace platform::db

namespace {

// One name is in lower case to show that the case given does not matter. VELDA is also the
// beginning of the other two, so a match by prefix instead of by whole name would give wrong
// results.
const QStringList erpSchemas = {QStringLiteral("VELDA"), QStringLiteral("VELDA_FRO"),
                                QStringLiteral("velda_fis")};

// Builds a new translator for each call, so no cached answer passes from one case to another.
SqlTranslator makeTranslator() {
    SqlTranslator translator;
    translator.setSchemas(erpSchemas);
    return translator;
}

BlockStep statement(const char* sql) {
    return BlockStep{BlockStep::Kind::Statement, QString::fromUtf8(sql)};
}
// Commit and rollback steps carry no SQL: the kind says it all, so COMMIT and COMMIT WORK give
// equal steps.
const BlockStep commitStep{BlockStep::Kind::Commit, {}};
const BlockStep rollbackStep{BlockStep::Kind::Rollback, {}};

// ---------------------------------------------------------------------------------------------------
// Single statements: the text that reaches the engine.

struct PlainCase {
    const char* name;
    const char* oracle;
    const char* expected; // nullptr: passes unchanged
};

void PrintTo(const PlainCase& c, std::ostream* os) {
    *os << c.name;
}

// Names the instantiated tests after their cases.
struct CaseName {
    // gtest allows letters, digits and underscores in these names and wants them unique within a
    // suite. Being a template, it serves both PlainCase and BlockCase, which need no more in
    // common than a name field.
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

class PlainStatements : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainStatements, Translate) {
    const PlainCase& c = GetParam();
    const QString oracle = QString::fromUtf8(c.oracle);
    // The translator is a temporary that ends with this statement, so the result is kept by value
    // and not as a reference into it.
    const TranslatedStatement result = makeTranslator().translateUncached(oracle);
    EXPECT_EQ(result.kind, TranslatedStatement::Kind::Plain);
    EXPECT_EQ(result.sql, c.expected ? QString::fromUtf8(c.expected) : oracle);
    // Plain statements carry their text in sql and leave steps empty; blocks do the reverse.
    EXPECT_TRUE(result.steps.isEmpty());
}

// A chain of names that starts with a known schema is put in upper case and joined into one quoted
// name. Two parts name an object and get no parentheses; three parts name a package's function and
// get () unless a parenthesis follows. A final NEXTVAL or CURRVAL turns the name before it into a
// string argument: velda_fro.sq_x.currval becomes "CURRVAL"('VELDA_FRO.SQ_X'). With two parts the
// schema wins, so velda.nextval is an object. Four parts, quoted parts, a star, a database link or
// a comment inside the chain leave it unchanged.
INSTANTIATE_TEST_SUITE_P(
    DottedNames, PlainStatements,
    ::testing::Values(
        PlainCase{"PackageFunctionWithArguments",
                  "select velda.pkg_erro.mensagem_erro(:1) mensagem from dual",
                  "select \"VELDA.PKG_ERRO.MENSAGEM_ERRO\"(:1) mensagem from dual"},
        PlainCase{"PackageFunctionWithoutParentheses", "select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual",
                  "select \"VELDA.PKG_VELDA.GET_EMPRESA\"() EMPRESA from dual"},
        PlainCase{
            "PackageFunctionAtTheEndOfALine",
            "SELECT LOGOTIPO FROM VELDA_FIS.EMPRESA\r\n WHERE CODIGO_EMPRESA = VELDA.PKG_VELDA.GET_EMPRESA",
            "SELECT LOGOTIPO FROM \"VELDA_FIS.EMPRESA\"\r\n WHERE CODIGO_EMPRESA = "
            "\"VELDA.PKG_VELDA.GET_EMPRESA\"()"},
        PlainCase{
            "PackageFunctionsInsideCalls",
            "SELECT NVL(velda.pkg_velda.get_NO_INSERT,0) NO_INSERT, NVL(velda.pkg_velda.get_NO_UPDATE,0) "
            "NO_UPDATE, NVL(velda.pkg_velda.get_NO_DELETE,0) NO_DELETE from DUAL",
            "SELECT NVL(\"VELDA.PKG_VELDA.GET_NO_INSERT\"(),0) NO_INSERT, "
            "NVL(\"VELDA.PKG_VELDA.GET_NO_UPDATE\"(),0) NO_UPDATE, "
            "NVL(\"VELDA.PKG_VELDA.GET_NO_DELETE\"(),0) "
            "NO_DELETE from DUAL"},
        PlainCase{"SequenceNextValue", "SELECT VELDA_FRO.SQ_PARAMETRO_EPTA.NEXTVAL SEQUENCIAL FROM DUAL",
                  "SELECT \"NEXTVAL\"('VELDA_FRO.SQ_PARAMETRO_EPTA') SEQUENCIAL FROM DUAL"},
        PlainCase{"SequenceCurrentValueLowerCase", "select velda_fro.sq_x.currval from dual",
                  "select \"CURRVAL\"('VELDA_FRO.SQ_X') from dual"},
        // Two parts starting with a schema name an object of that schema, whatever the second part.
        PlainCase{"SchemaDotNextvalIsAnObject", "select velda.nextval from dual",
                  "select \"VELDA.NEXTVAL\" from dual"},
        PlainCase{"SequenceWithoutSchema", "select Sq_Local.NextVal from dual",
                  "select \"NEXTVAL\"('SQ_LOCAL') from dual"},
        PlainCase{
            "SequencesInInsert",
            "INSERT INTO VELDA_FRO.T (ID, DATA) VALUES (VELDA_FRO.SQ_T.NEXTVAL, SYSDATE)",
            "INSERT INTO \"VELDA_FRO.T\" (ID, DATA) VALUES (\"NEXTVAL\"('VELDA_FRO.SQ_T'), \"SYSDATE\"())"},
        PlainCase{"TableWithLikePattern",
                  "select * from velda.velda_session where name like '*BDE*%' order by n_value",
                  "select * from \"VELDA.VELDA_SESSION\" where name like '*BDE*%' order by n_value"},
        PlainCase{"TableAliasAndColumnsStay",
                  "SELECT E.CODIGO_EMPRESA FROM VELDA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :empresa",
                  "SELECT E.CODIGO_EMPRESA FROM \"VELDA_FIS.EMPRESA\" E WHERE E.CODIGO_EMPRESA = :empresa"},
        PlainCase{"AliasStarAndLines",
                  "select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\nfrom "
                  "velda_fis.inconsistencia_contabilizacao "
                  "i\norder by i.data,\ni.especie",
                  "select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\nfrom "
                  "\"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" i\norder by i.data,\ni.especie"},
        PlainCase{"SchemaFunctionKeepsItsParenthesis", "select velda_fis.fn_saldo (1, :conta) from dual",
                  "select \"VELDA_FIS.FN_SALDO\" (1, :conta) from dual"},
        PlainCase{"SchemaNamesIgnoreCase", "select * from VeLdA_FrO.Importacao join vElDa.x on 1 = 1",
                  "select * from \"VELDA_FRO.IMPORTACAO\" join \"VELDA.X\" on 1 = 1"},
        PlainCase{"BlanksAroundTheDot", "select * from velda_fro . importacao",
                  "select * from \"VELDA_FRO.IMPORTACAO\""},
        PlainCase{"SchemaAloneStays", "select velda from t", nullptr},
        PlainCase{"SchemaPrefixOfAnotherName", "select * from velda_x.t, veldafro.t", nullptr},
        PlainCase{"FourPartsStay", "select velda.a.b.c from dual", nullptr},
        PlainCase{"OtherSchemaStays", "select outro.pkg.fn(1), outro.sq.nextval, outro.t.c from outro.t",
                  nullptr},
        PlainCase{"QuotedPartsStay", "select * from \"VELDA\".t, velda.\"t\", \"x\".velda.t", nullptr},
        PlainCase{"SchemaStarStays", "select velda.* from dual", nullptr},
        PlainCase{"DatabaseLinkStays", "select * from t@velda.link", nullptr},
        PlainCase{"CommentInsideTheChainStops", "select * from velda./* c */t, velda /* d */ .u", nullptr}),
    CaseName());

// SYSDATE and USER become calls of quoted functions when they stand alone as values: nvl(:u, User)
// gives nvl(:u, "USER"()). They are left alone next to a dot, where they are a column or an alias,
// after AS, and before a parenthesis. A quoted alias may follow, so user "USER" becomes "USER"()
// "USER" and the result column keeps its name. Accented letters count as part of a word, so ÁUSER
// is a different name and is not touched.
INSTANTIATE_TEST_SUITE_P(
    SysdateAndUser, PlainStatements,
    ::testing::Values(
        PlainCase{"UserWithQuotedAlias", "select user \"USER\" from dual",
                  "select \"USER\"() \"USER\" from dual"},
        PlainCase{"SysdateWithQuotedAlias", "SELECT SYSDATE \"Data\" FROM DUAL",
                  "SELECT \"SYSDATE\"() \"Data\" FROM DUAL"},
        PlainCase{"InsideExpressions", "select trunc(sysdate) - 1, nvl(:u, User)||'x' from dual",
                  "select trunc(\"SYSDATE\"()) - 1, nvl(:u, \"USER\"())||'x' from dual"},
        PlainCase{"LongerNamesStay",
                  "select velda_user, user_name, sysdate_x, xuser, usuario, ÁUSER, USERÃ from t", nullptr},
        PlainCase{"ColumnsOfAnAliasStay", "select t.user, t.sysdate, user.x from t", nullptr},
        PlainCase{"AliasesAfterAsStay", "select 1 as user, 2 As sysdate from dual", nullptr},
        PlainCase{"FunctionCallsStay", "select user(1), sysdate () from dual", nullptr},
        PlainCase{"QuotedBindAndLiteralStay", "select \"USER\", :user, 'sysdate', \"SYSDATE\" from dual",
                  nullptr}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    DeleteWithoutFrom, PlainStatements,
    ::testing::Values(
        PlainCase{"SchemaTable", "delete velda.velda_session where name like '*BDE*%'",
                  "delete FROM \"VELDA.VELDA_SESSION\" where name like '*BDE*%'"},
        PlainCase{"LocalTableAfterComment", "DELETE /* limpa */ t_local WHERE x = 1",
                  "DELETE /* limpa */ FROM t_local WHERE x = 1"},
        PlainCase{"QuotedTable", "delete \"T\"", "delete FROM \"T\""},
        PlainCase{"SecondStatement", "select 1 from dual; delete t", "select 1 from dual; delete FROM t"},
        PlainCase{"WithFromStays", "DELETE FROM velda.t WHERE 1 = 1", "DELETE FROM \"VELDA.T\" WHERE 1 = 1"},
        PlainCase{"OnDeleteStays",
                  "ALTER TABLE x ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES y (a) ON DELETE CASCADE",
                  nullptr},
        PlainCase{"DeleteAloneStays", "delete", nullptr}),
    CaseName());

// Literals, quoted names and comments are passed on as they are, so velda.x or sysdate inside them
// is not rewritten, and a semicolon there ends nothing. In MarkerLines the table name changes
// while the \r\n line ends and the comment lines stay as they were; a translator that tidied
// blanks would fail here. SET TRANSACTION is an ordinary statement, as SET alone does not make it
// a SET ROLE. Empty text and a lone comment come back as themselves.
INSTANTIATE_TEST_SUITE_P(
    Untouched, PlainStatements,
    ::testing::Values(
        PlainCase{"Literals", "select 'velda.x', 'SYSDATE', '/* x */', ';', 'it''s velda.y user' from dual",
                  nullptr},
        PlainCase{"QuotedNames", "select \"velda.x\", \"a\"\"user\" from dual", nullptr},
        PlainCase{"Comments", "select 1 /* velda.x sysdate; */ from dual -- user velda.y 'x\nwhere 1 = 1",
                  nullptr},
        PlainCase{
            "MarkerLines",
            "SELECT * FROM (\r\nselect * from velda_fro.importacao_dados_epta\r\n)\r\n/* Clausula WHERE "
            "*/\r\n"
            "WHERE \"SITUACAO\" = 'I'\r\n/* Clausula ORDER BY */\r\nORDER BY \"DATA_IMPORTACAO\"",
            "SELECT * FROM (\r\nselect * from \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"\r\n)\r\n/* Clausula WHERE "
            "*/\r\nWHERE \"SITUACAO\" = 'I'\r\n/* Clausula ORDER BY */\r\nORDER BY \"DATA_IMPORTACAO\""},
        PlainCase{
            "BindsOperatorsAndServerFunctions",
            "update t set a = nvl(:OLD_X, 0) || decode(:1, 1, 'a', 'b'), b = lpad(upper(:NOME), 5, '0') "
            "where c like :P and d <> 1.5e3 and e != .5",
            nullptr},
        PlainCase{"AccentsKept", "select 'Requisição' \"Situação\", DESCRIÇÃO from velda.t",
                  "select 'Requisição' \"Situação\", DESCRIÇÃO from \"VELDA.T\""},
        PlainCase{"OtherSetStatement", "SET TRANSACTION READ ONLY", nullptr}, PlainCase{"Empty", "", nullptr},
        PlainCase{"OnlyAComment", "/* nada */", nullptr}),
    CaseName());

// Broken text still gives a Plain answer. An unclosed literal or quoted name swallows the rest, so
// the velda.t inside it stays, while names before an unclosed comment are still rewritten. A text
// is split as a block when it runs from BEGIN to a closing END: without that END, with a label or
// more text after it, or with a DECLARE section, it is handled as one statement. So BEGIN velda.p;
// becomes BEGIN "VELDA.P"; with no SELECT and no added parentheses.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PlainStatements,
    ::testing::Values(PlainCase{"UnterminatedLiteral", "select 'abc from velda.t where user = 1", nullptr},
                      PlainCase{"UnterminatedQuotedName", "select \"abc from velda.t", nullptr},
                      PlainCase{"UnterminatedComment", "select velda.t /* sysdate",
                                "select \"VELDA.T\" /* sysdate"},
                      PlainCase{"UnbalancedParentheses", "select velda.f((1 from dual))) x",
                                "select \"VELDA.F\"((1 from dual))) x"},
                      PlainCase{"BeginWithoutEnd", "BEGIN velda.p;", "BEGIN \"VELDA.P\";"},
                      PlainCase{"BeginAlone", "begin", nullptr},
                      PlainCase{"LiteralSwallowsTheBlockEnd", "BEGIN foo('abc; END;", nullptr},
                      PlainCase{"EndWithLabel", "BEGIN foo; END bloco;", nullptr},
                      PlainCase{"TextAfterTheBlock", "BEGIN foo; END; select 1 from dual", nullptr},
                      PlainCase{"DeclareSection", "DECLARE x NUMBER; BEGIN x := 1; END;", nullptr},
                      PlainCase{"LoneSymbols", ": ' \" ( ) . ;", nullptr},
                      PlainCase{"TrailingDot", "select velda.", nullptr}),
    CaseName());

// ---------------------------------------------------------------------------------------------------
// SET ROLE carries a password: accepted and dropped.

TEST(SqlTranslator, SetRoleIsANoOpThatKeepsNoText) {
    SqlTranslator translator = makeTranslator();
    // The spellings vary the case and put a comment, line break and tab around the words, with a
    // semicolon at the end. Each must be recognised, because a missed one would come back as Plain
    // with its password still in sql.
    for (const char* text : {"SET ROLE VELDA_USER IDENTIFIED BY ABCDEFGHIJ0123456789ABCDEFGHI",
                             "set role all", "/* papel */\n  Set\tRole r1 IDENTIFIED BY \"x\";"}) {
        const TranslatedStatement& result = translator.translate(QString::fromUtf8(text));
        EXPECT_EQ(result.kind, TranslatedStatement::Kind::NoOp) << text;
        EXPECT_TRUE(result.sql.isEmpty()) << text;
        EXPECT_TRUE(result.steps.isEmpty()) << text;
    }
    // SET ROLES is a different word and must stay Plain, so ROLE is matched as a whole word. In
    // the next text, set_role is one name and role stands without SET before it.
    EXPECT_EQ(translator.translate(QStringLiteral("SET ROLES x")).kind, TranslatedStatement::Kind::Plain);
    EXPECT_EQ(translator.translate(QStringLiteral("select role from set_role")).kind,
              TranslatedStatement::Kind::Plain);
}

// ---------------------------------------------------------------------------------------------------
// Anonymous blocks.

struct BlockCase {
    const char* name;
    const char* oracle;
    // The steps in the order they must run; an empty list is a valid result for a block that does
    // nothing.
    std::vector<BlockStep> steps;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class Blocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Blocks, SplitIntoSteps) {
    const BlockCase& c = GetParam();
    const TranslatedStatement result = makeTranslator().translateUncached(QString::fromUtf8(c.oracle));
    // A wrong kind stops the case here, because the checks below make sense for a split block
    // only.
    ASSERT_EQ(result.kind, TranslatedStatement::Kind::Block) << c.oracle;
    EXPECT_TRUE(result.sql.isEmpty());
    // Copied into a vector so that both sides have the same type; a failure then lists the steps
    // through PrintTo.
    EXPECT_EQ(std::vector<BlockStep>(result.steps.begin(), result.steps.end()), c.steps);
}

// A procedure call becomes a SELECT of a function with the whole dotted name quoted, and () is
// added when the call has no arguments. Blanks and line breaks around a piece are cut off, with or
// without a line break between pieces. CallThenDeleteWithoutFrom gives two steps in source order:
// SELECT of the ZERA_INCONSISTENCIA function, then DELETE with its FROM filled in. A commit
// written as "commit ;" turns into a step of its own kind after the call, and the final "end ;"
// closes the block without adding a step.
INSTANTIATE_TEST_SUITE_P(
    ErpCalls, Blocks,
    ::testing::Values(
        BlockCase{"ProcedureWithoutArguments",
                  "BEGIN VELDA.SET_NLS_PARAMETERS; END;",
                  {statement("SELECT \"VELDA.SET_NLS_PARAMETERS\"()")}},
        BlockCase{"PackagedProcedureWithBind",
                  "BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;",
                  {statement("SELECT \"VELDA.PKG_VELDA.SET_EMPRESA\"(:empresa)")}},
        BlockCase{"PiecesWithoutLineBreaks",
                  "BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
                  {statement("SELECT \"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()")}},
        BlockCase{"CallThenDeleteWithoutFrom",
                  "BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                  "VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
                  {statement("SELECT \"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA\"()"),
                   statement("DELETE FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\"")}},
        BlockCase{
            "ProcessingWithCommit",
            "begin\nVELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO(:ID_IMPORTACAO_DADOS_EPTA);\n"
            "commit ;\nend ;",
            {statement("SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO\"(:ID_IMPORTACAO_"
                       "DADOS_EPTA)"),
             commitStep}},
        BlockCase{
            "UndoWithCommit",
            "begin\r\nVELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO(:ID_IMPORTACAO_DADOS_EPTA);\r\n"
            "commit ;\r\nend ;",
            {statement("SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO\"(:ID_IMPORTACAO_"
                       "DADOS_EPTA)"),
             commitStep}}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Pieces, Blocks,
    ::testing::Values(
        BlockCase{"OnePartName", "BEGIN FOO; END;", {statement("SELECT \"FOO\"()")}},
        BlockCase{"EmptyArgumentList", "BEGIN pkg.p(); END", {statement("SELECT \"PKG.P\"()")}},
        BlockCase{
            "ArgumentsAreTranslated",
            "begin foo(1, velda.f(sysdate), velda_fro.sq.nextval, :P_X); end;",
            {statement("SELECT \"FOO\"(1, \"VELDA.F\"(\"SYSDATE\"()), \"NEXTVAL\"('VELDA_FRO.SQ'), :P_X)")}},
        BlockCase{"BlankBeforeParenthesis",
                  "BEGIN velda.pkg.p (:a); END;",
                  {statement("SELECT \"VELDA.PKG.P\"(:a)")}},
        BlockCase{"SemicolonsInsideArgumentsDoNotSplit",
                  "BEGIN pkg.log('a;b' /* ; */, f(1;2)); END;",
                  {statement("SELECT \"PKG.LOG\"('a;b' /* ; */, f(1;2))")}},
        BlockCase{"NullAndEmptyPiecesSkipped", "BEGIN ;; NULL; null ; END;", {}},
        BlockCase{"CommitWorkAndRollback",
                  "BEGIN foo; COMMIT WORK; bar; Rollback; rollback work; END;",
                  {statement("SELECT \"FOO\"()"), commitStep, statement("SELECT \"BAR\"()"), rollbackStep,
                   rollbackStep}},
        BlockCase{
            "DataStatements",
            "BEGIN\n  UPDATE velda_fro.t SET a = 1 WHERE b = :B;\n  insert into velda_fro.log (d) values "
            "(sysdate);\n  delete velda_fro.tmp;\n  MERGE INTO velda.m USING dual ON (1 = 1) WHEN MATCHED "
            "THEN "
            "UPDATE SET x = user;\n  with q as (select 1 c from dual) select c from q;\n  select * from "
            "velda.t;\nEND;",
            {statement("UPDATE \"VELDA_FRO.T\" SET a = 1 WHERE b = :B"),
             statement("insert into \"VELDA_FRO.LOG\" (d) values (\"SYSDATE\"())"),
             statement("delete FROM \"VELDA_FRO.TMP\""),
             statement("MERGE INTO \"VELDA.M\" USING dual ON (1 = 1) WHEN MATCHED THEN UPDATE SET x = "
                       "\"USER\"()"),
             statement("with q as (select 1 c from dual) select c from q"),
             statement("select * from \"VELDA.T\"")}},
        BlockCase{"CommentsBeforeAndInside",
                  "-- chamada\n/* x */ begin /* antes */ foo; end; -- fim",
                  {statement("SELECT \"FOO\"()")}},
        BlockCase{"CommentKeptInAStatementPiece",
                  "BEGIN delete /* tudo */ velda.t; END;",
                  {statement("delete /* tudo */ FROM \"VELDA.T\"")}},
        BlockCase{"CaseExpressionEndDoesNotCloseTheBlock",
                  "BEGIN UPDATE t SET a = CASE WHEN b = 1 THEN 2 ELSE 3 END; END;",
                  {statement("UPDATE t SET a = CASE WHEN b = 1 THEN 2 ELSE 3 END")}}),
    CaseName());

// What the engine cannot run goes to it unchanged, so its own syntax error reaches the user.
INSTANTIATE_TEST_SUITE_P(
    Unsupported, Blocks,
    ::testing::Values(
        BlockCase{"Assignment",
                  "BEGIN x := velda.f; foo; END;",
                  {statement("x := velda.f"), statement("SELECT \"FOO\"()")}},
        BlockCase{"IfStatement",
                  "BEGIN IF :A = 1 THEN foo; END IF; END;",
                  {statement("IF :A = 1 THEN foo"), statement("END IF")}},
        BlockCase{"Loop", "BEGIN LOOP EXIT; END LOOP; END;", {statement("LOOP EXIT"), statement("END LOOP")}},
        BlockCase{"BareKeyword", "BEGIN RETURN; END;", {statement("RETURN")}},
        BlockCase{"UnbalancedParentheses", "BEGIN foo(1; END;", {statement("foo(1;")}},
        BlockCase{"ExtraClosingParenthesis",
                  "BEGIN foo(1)); bar; END;",
                  {statement("foo(1))"), statement("SELECT \"BAR\"()")}},
        BlockCase{"QuotedName", "BEGIN \"Foo\"(1); END;", {statement("\"Foo\"(1)")}},
        BlockCase{"CallFollowedByMore", "BEGIN foo(1) bar; END;", {statement("foo(1) bar")}},
        BlockCase{"RollbackToSavepoint", "BEGIN ROLLBACK TO s1; END;", {statement("ROLLBACK TO s1")}}),
    CaseName());

// A lone END or BEGIN in the body would be read by the engine as ending or opening a transaction, so
// such a text is not split: it reaches the engine whole and fails there.
TEST(SqlTranslator, NestedBlocksAreNotSplit) {
    SqlTranslator translator = makeTranslator();
    // The three texts are a block within a block, an END too many, and a BEGIN standing alone as a
    // piece.
    for (const char* text : {"BEGIN BEGIN foo; END; END;", "BEGIN foo; END; END;", "BEGIN BEGIN; END;"}) {
        const TranslatedStatement result = translator.translateUncached(QString::fromUtf8(text));
        // The text is compared as it was given: not even foo is turned into a call once the block
        // cannot be split.
        EXPECT_EQ(result.kind, TranslatedStatement::Kind::Plain) << text;
        EXPECT_EQ(result.sql, QString::fromUtf8(text));
        EXPECT_TRUE(result.steps.isEmpty()) << text;
    }
}

// ---------------------------------------------------------------------------------------------------
// Schemas and the cache.

TEST(SqlTranslator, SchemasAreKeptInUpperCase) {
    SqlTranslator translator;
    EXPECT_TRUE(translator.schemas().isEmpty());
    // Names are trimmed, put in upper case and freed of empty and double entries: " velda_fro ",
    // "Velda", "" and "VELDA" leave VELDA and VELDA_FRO, which come back in sorted order.
    translator.setSchemas(
        {QStringLiteral(" velda_fro "), QStringLiteral("Velda"), QString(), QStringLiteral("VELDA")});
    // The parentheses around the list are needed because the preprocessor would read the comma
    // between the braces as dividing macro arguments.
    EXPECT_EQ(translator.schemas(), (QStringList{QStringLiteral("VELDA"), QStringLiteral("VELDA_FRO")}));
}

TEST(SqlTranslator, WithoutSchemasDottedNamesStay) {
    SqlTranslator translator;
    const QString text = QStringLiteral("select velda.pkg.f(1), velda.t.x from velda.t");
    // Without the list, velda.t.x and velda.pkg.f look like any other dotted names, so rewriting
    // them would be a guess. A sequence is known by its last word and needs no list.
    EXPECT_EQ(translator.translate(text).sql, text);
    // Sequences without a schema are still sequences.
    EXPECT_EQ(translator.translate(QStringLiteral("select sq.nextval from dual")).sql,
              QStringLiteral("select \"NEXTVAL\"('SQ') from dual"));
}

TEST(SqlTranslator, CachedTranslationIsTheSameObject) {
    SqlTranslator translator = makeTranslator();
    const QString text = QStringLiteral("select * from velda.t where d < sysdate");
    // Holds a reference into the cache across the calls below; the test depends on later
    // translations neither moving nor replacing that entry.
    const TranslatedStatement& first = translator.translate(text);
    EXPECT_EQ(first.sql, QStringLiteral("select * from \"VELDA.T\" where d < \"SYSDATE\"()"));
    // Comparing addresses proves that the stored answer was returned; a fresh translation would
    // have equal text at another place.
    EXPECT_EQ(&translator.translate(text), &first);
    EXPECT_EQ(&translator.translate(QString(text)), &first); // equal text, another string object

    // Many other texts later (the cache grows and rehashes) the first answer is still in place.
    for (int i = 0; i < 500; ++i)
        translator.translate(QStringLiteral("select %1 from velda.t%1").arg(i));
    // Callers may hold an answer while other statements are translated, so the cache needs storage
    // whose values stay put when it grows.
    EXPECT_EQ(&translator.translate(text), &first);
    EXPECT_EQ(first.sql, QStringLiteral("select * from \"VELDA.T\" where d < \"SYSDATE\"()"));
    // The loop filled %1 in both places, so for i = 7 it asked for this very text, and the answer
    // must be its own and not a neighbour's.
    EXPECT_EQ(translator.translate(QStringLiteral("select 7 from velda.t7")).sql,
              QStringLiteral("select 7 from \"VELDA.T7\""));
}

TEST(SqlTranslator, CacheKeysOnTheExactText) {
    SqlTranslator translator = makeTranslator();
    const TranslatedStatement& lower = translator.translate(QStringLiteral("select * from velda.t"));
    // The trailing blank makes this a different key. It is also kept in the answer, so sharing one
    // entry would return text that does not match what was asked.
    const TranslatedStatement& blank = translator.translate(QStringLiteral("select * from velda.t "));
    EXPECT_NE(&lower, &blank);
    EXPECT_EQ(blank.sql, QStringLiteral("select * from \"VELDA.T\" "));
}

TEST(SqlTranslator, ChangingSchemasForgetsCachedTranslations) {
    SqlTranslator translator = makeTranslator();
    const QString text = QStringLiteral("select * from velda.t, outro.u");
    // Puts an answer made with the old schemas in the cache; it is compared at once, so no
    // reference is held across the change of schemas below.
    EXPECT_EQ(translator.translate(text).sql, QStringLiteral("select * from \"VELDA.T\", outro.u"));

    // The new list replaces the old one instead of adding to it: afterwards velda.t stays as
    // written and outro.u is quoted. A leftover cache entry would return the earlier text.
    translator.setSchemas({QStringLiteral("OUTRO")});
    EXPECT_EQ(translator.translate(text).sql, QStringLiteral("select * from velda.t, \"OUTRO.U\""));
}

TEST(SqlTranslator, ClearCacheRecomputes) {
    SqlTranslator translator = makeTranslator();
    const QString text = QStringLiteral("BEGIN foo; END;");
    EXPECT_EQ(translator.translate(text).kind, TranslatedStatement::Kind::Block);
    // The answer before this call is read on the spot and the next one is fetched anew, so no
    // reference is used across the clearing.
    translator.clearCache();
    const TranslatedStatement& again = translator.translate(text);
    EXPECT_EQ(again.kind, TranslatedStatement::Kind::Block);
    // The first step is read by index next, so an empty list must stop the test here.
    ASSERT_EQ(again.steps.size(), 1);
    EXPECT_EQ(again.steps[0].sql, QStringLiteral("SELECT \"FOO\"()"));
}

} // namespace
