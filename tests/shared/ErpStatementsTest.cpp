// The library's own statement texts, written in the ERP's dialect, run through the driver on a real ERP
// database, on every engine it runs on: each one must translate, run, and give the answer the screens rely
// on.
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/ErpEngineFixture.h"

using namespace testsupport;
using platform::db::Query;

namespace {

// Each test runs once per engine. Data comes from the engine fixture, and the statements go
// through Query on the "Data_Base" session, as the library's own do.
class ErpStatementsTest : public ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        // A skip or a fatal failure in the base SetUp does not stop this one, and `data` may not
        // be there then.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The third argument makes GRAXA's status 'I', so a query that asks for SITUACAO = 'D'
        // finds material 1001 but not 1009.
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(3, QStringLiteral("Expresso Serra Azul"))
            .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .material(1009, QStringLiteral("GRAXA"), QStringLiteral("I"));
        // The host names its user on its own handle; a connection through ODBC is its login's (VELDA).
        if (engine() == ErpEngine::Embedded)
            data->connection().setUser(QStringLiteral("FROTA01"));
        // The session's rows are the test's "Data_Base" session's own.
        for (const char* row : {"'*BDE*USER NAME', 'x', 2", "'*BDE*LANGUAGE', '1', 1", "'OUTRO', 'y', 0"})
            exec({QStringLiteral("INSERT INTO VELDA.VELDA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (%1)")
                      .arg(QLatin1String(row))});
    }

    // Every row of a statement on the test's "Data_Base", rows joined by ','.
    QString column(const QString& sql) {
        // The query names no database and so uses the default one.
        Query q;
        q.sql().add(sql);
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.field(0).asString();
        return values.join(QLatin1Char(','));
    }

    // First row of a statement, columns joined by '|' (null as "NULL").
    QString firstRow(const QStringList& lines, const QList<QPair<QString, QVariant>>& params) {
        Query q;
        // Lines are added one by one, as the screens build their statements, so a clause or a
        // comment may stand on a line of its own.
        for (const QString& line : lines)
            q.sql().add(line);
        // Values are set once the text is complete, because the parameters are the names found in
        // it.
        for (const auto& [name, value] : params)
            q.paramByName(name).setValue(value);
        q.open();
        if (q.isEmpty())
            return QStringLiteral("<none>");
        QStringList columns;
        for (int i = 0; i < q.fieldCount(); ++i)
            columns << (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).asString());
        return columns.join(QLatin1Char('|'));
    }

    // Runs statements and blocks that return no rows. Errors pass through to the caller, which the
    // refusal tests rely on.
    void exec(const QStringList& lines, const QList<QPair<QString, QVariant>>& params = {}) {
        Query q;
        for (const QString& line : lines)
            q.sql().add(line);
        for (const auto& [name, value] : params)
            q.paramByName(name).setValue(value);
        q.execSql();
    }
};

TEST_P(ErpStatementsTest, SelectsGiveTheAnswersTheScreensReadBack) {
    // Company 3 is made current for the cases below: GET_EMPRESA must answer 3, and the LOGOTIPO
    // case reads that company's row, whose logo is null. The name lookup binds 1 and must not be
    // swayed by it.
    exec({QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;")},
         {{QStringLiteral("empresa"), 3.0}});
    // The session rows sort by N_VALUE, so LANGUAGE with 1 comes before USER NAME with 2 and the
    // first row reads "*BDE*LANGUAGE|1|1". In the last case the :x and the comment marks stand
    // inside quotes: they must come back as text, neither taken for a parameter nor cut out, while
    // the real comment lines after it have no effect.
    struct Case {
        QStringList sql;
        QList<QPair<QString, QVariant>> params;
        QString expected;
    } cases[] = {
        {{"select user \"USER\" from dual"}, {}, engine() == ErpEngine::Embedded ? "FROTA01" : "VELDA"},
        {{"select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual"}, {}, "3"},
        {{"select RAZAO_SOCIAL NOME from VELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"},
         {{"empresa", 1.0}},
         "Transportes São João Ltda"},
        {{"SELECT LOGOTIPO FROM VELDA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = VELDA.PKG_VELDA.GET_EMPRESA"},
         {},
         "NULL"},
        {{"SELECT NOME FROM VELDA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :1", "AND (SITUACAO = 'D')"},
         {{"1", QStringLiteral("1001")}},
         "ÓLEO DIESEL S10"},
        {{"SELECT NOME FROM VELDA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :1", "AND (SITUACAO = 'D')"},
         {{"1", QStringLiteral("1009")}},
         "<none>"},
        {{"select * from velda.velda_session where name like '*BDE*%' order by n_value"},
         {},
         "*BDE*LANGUAGE|1|1"},
        {{"select velda.pkg_erro.mensagem_erro(:1) mensagem from dual"},
         {{"1", QStringLiteral("texto qualquer")}},
         "texto qualquer"},
        {{"SELECT NVL(velda.pkg_velda.get_NO_INSERT,0) NO_INSERT, NVL(velda.pkg_velda.get_NO_UPDATE,0) "
          "NO_UPDATE, "
          "NVL(velda.pkg_velda.get_NO_DELETE,0) NO_DELETE from DUAL"},
         {},
         "0|0|0"},
        {{"SELECT ':x' || ' /* Clausula WHERE */' \"TEXTO\" FROM DUAL", "/* Clausula WHERE */",
          "/* Clausula ORDER BY */"},
         {},
         ":x /* Clausula WHERE */"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstRow(c.sql, c.params), c.expected) << c.sql.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ErpStatementsTest, ClockAndSequencesAnswerFromTheServer) {
    // The server's date has whole seconds. A clock at 10:00:00.700 may be answered with 10:00:00,
    // which lies before the reading; with one second taken off, the bound is 09:59:59.700 and the
    // answer passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Query clock;
    clock.sql().add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    clock.open();
    const QDateTime server = clock.fieldByName(QStringLiteral("Data")).asDateTime();
    EXPECT_GE(server, before);
    EXPECT_LE(server, QDateTime::currentDateTime().addSecs(1));

    const QString next = QStringLiteral("SELECT VELDA_FRO.SQ_PARAMETRO_EPTA.NEXTVAL SEQUENCIAL FROM DUAL");
    // The sequence's start is left open; what counts is that two draws in a row differ by 1.
    const double first = firstRow({next}, {}).toDouble();
    EXPECT_EQ(firstRow({next}, {}).toDouble(), first + 1);
}

TEST_P(ErpStatementsTest, BlocksAndDeletesChangeWhatTheyShould) {
    exec({QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ABC123")});
    exec({QStringLiteral("BEGIN VELDA.SET_NLS_PARAMETERS; END;")});
    exec({QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;")},
         {{QStringLiteral("empresa"), 1.0}});
    EXPECT_EQ(column(QStringLiteral("SELECT VELDA.PKG_VELDA.GET_EMPRESA FROM DUAL")), QStringLiteral("1"));

    // Oracle allows DELETE without FROM. In LIKE the asterisks are plain characters and the
    // percent sign is the wildcard, so both *BDE* rows go and OUTRO stays.
    exec({QStringLiteral("delete velda.velda_session where name like '*BDE*%'")});
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM VELDA.VELDA_SESSION ORDER BY NAME")),
              QStringLiteral("OUTRO"));

    // A failed posting leaves inconsistencies in the session; the error dialog's blocks record and clear
    // them.
    EXPECT_THROW(
        exec({QStringLiteral(
            "BEGIN VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR(1, 'NF', '77', 424242, NULL, 10); END;")}),
        platform::db::DatabaseError);
    // The failed posting's inconsistencies are held in the session, so this must run on the same
    // connection; it writes them to the table.
    exec({QStringLiteral("BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;")});
    EXPECT_NE(rows(QStringLiteral("SELECT COUNT(*) FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("0"));
    // Two places are emptied here: zera clears what the session holds, and the DELETE clears the
    // table. With the DELETE alone, the next grava would write the same rows again, which the last
    // check would show.
    exec({QStringLiteral("BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                         "VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("0"));
    // Recording again finds nothing: zera forgot them.
    exec({QStringLiteral("BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("0"));
}

TEST_P(ErpStatementsTest, ProcessingBlocksRefuseWithTheServersTextAndChangeNothing) {
    // The block commits for itself, but the refusal is raised before the commit line is reached.
    const QStringList process{
        QStringLiteral("begin"),
        QStringLiteral(
            "VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO(:ID_IMPORTACAO_DADOS_EPTA);"),
        QStringLiteral("commit ;"), QStringLiteral("end ;")};
    const QStringList undo{
        QStringLiteral("begin"),
        QStringLiteral("VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO(:ID_IMPORTACAO_DADOS_EPTA);"),
        QStringLiteral("commit ;"), QStringLiteral("end ;")};
    for (const QStringList& block : {process, undo}) {
        try {
            // No import has this number. It is bound as a double, and the server's message must
            // still show it as 987654.
            exec(block, {{QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), 987654.0}});
            ADD_FAILURE() << "an unknown import must be refused";
        } catch (const platform::db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("987654"))) << e.what();
        }
        // A refused block must not leave a transaction open, or the next statement would run
        // inside it.
        EXPECT_FALSE(db->inTransaction());
    }
}

// The engine list and the test names come from the shared fixture, so an engine added there runs
// these tests too.
INSTANTIATE_TEST_SUITE_P(Engines, ErpStatementsTest, allErpEngines(), erpEngineTestName);

} // namespace
