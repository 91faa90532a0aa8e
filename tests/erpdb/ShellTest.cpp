/*
 * Runs the sqlite3 shell and the erpdb command as child processes and checks their exit codes,
 * their output and what they leave on disk. run() starts a program, feeds its standard input and
 * gathers an Outcome; shell() builds on it, sending an SQL script to sqlite3 with or without the
 * extension loaded. Each shell() call is a new process, so steps of one test share only what was
 * committed to the database file. The ShellTest cases start from a demo database built through the
 * library, while the command tests call run() directly on paths of their own. sqlite3 is started
 * by bare name and so must be on the search path.
 */
#include "ErpDbTestSupport.h"
#include "erpdb/SupplyFile.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Result of one child process. An exitCode of -1 means that it did not start, ran past its time
// limit or crashed; in the first two cases err holds run()'s own message instead of the program's.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the program ends, for at most 10 seconds to start and 60 to finish, so a hanging
// child fails the test instead of stalling the suite. The last parameter matters only when
// ERPDB_ASAN_RUNTIME is defined.
Outcome run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
            bool uninstrumented = false) {
    QProcess process;
#ifdef ERPDB_ASAN_RUNTIME
    if (uninstrumented) {
        // The shell is not built with the sanitizers; the extension is: its runtime must come first, and
        // leaks of the shell itself are not ours to report.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // libstdc++ too, or the runtime finds no C++ throw to intercept in a C program.
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QStringLiteral(ERPDB_ASAN_RUNTIME " libstdc++.so.6"));
        // This replaces any ASAN_OPTIONS inherited from the caller, for the child only.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // The environment has to be set before start(); a running child would not see the change.
        process.setProcessEnvironment(environment);
    }
#else
    (void)uninstrumented;
#endif
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {-1, {}, QStringLiteral("não iniciou: ") + program};
    process.write(input);
    // Closing the channel gives the child end of input once the pending bytes are written. Without
    // it, a shell reading its script from standard input would wait for more until the 60 seconds
    // ran out.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        // The second wait collects the killed child before the QProcess is destroyed. Output
        // gathered so far is dropped.
        process.kill();
        process.waitForFinished();
        return {-1, {}, QStringLiteral("não terminou")};
    }
    // exitCode() means nothing after a crash, so a crash is mapped to -1 and can never pass for a
    // clean 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The extension's path without its ".so": the shell's .load adds it, as a user would type it.
QString extension() {
    QString path = QStringLiteral(ERPDB_EXTENSION_PATH);
    if (path.endsWith(QLatin1String(".so")))
        path.chop(3);
    return path;
}

// The script goes in through standard input, while -cmd runs .load before any of it is read, so
// the first statement can already call the extension's functions. With -bail the first error ends
// the session with a non-zero code, and later statements do not run.
Outcome shell(const QString& database, const QByteArray& script, bool withExtension = true) {
    QStringList arguments{QStringLiteral("-batch"), QStringLiteral("-bail")};
    if (withExtension)
        arguments << QStringLiteral("-cmd") << QStringLiteral(".load %1").arg(extension());
    arguments << database;
    return run(QStringLiteral("sqlite3"), arguments, script, true);
}

// GoogleTest builds a new fixture for each test, so every case gets its own demo.db and cannot see
// rows or triggers made by another.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { erpdb::createDatabase(path(), erpdb::DataSet::Demo); }
    QString path() const { return dir.path(QStringLiteral("demo.db")); }
    testsupport::TempDir dir;
};

// All statements run in one session and in order, because later ones lean on earlier ones: CURRVAL
// needs the NEXTVAL before it, and the undo needs the processed import. The label in front of each
// value lets contains() find it anywhere in the output.
TEST_F(ShellTest, TheShellWithTheExtensionReachesEveryRoutineAndProcedure) {
    const Outcome result = shell(path(), R"SQL(
SELECT "VELDA.PKG_VELDA.SET_EMPRESA"(1);
SELECT 'empresa=' || "VELDA.PKG_VELDA.GET_EMPRESA"() || ' usuario=' || "USER"() || ' upper=' || upper('ação');
SELECT 'like=' || ('Abc' LIKE 'a%') || ' decode=' || decode(NULL, NULL, 'nulo') || ' lpad=' || lpad('7', 3, '0');
SELECT 'sysdate=' || (abs("SYSDATE"() - julianday('now', 'localtime')) < 0.01);
SELECT 'filhos=' || "VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"(3);
SELECT 'erro=' || "VELDA.PKG_ERRO.MENSAGEM_ERRO"('NOT NULL constraint failed: VELDA_FIS.EMPRESA.RAZAO_SOCIAL');
SELECT "VELDA.SET_NLS_PARAMETERS"(), "VELDA.PKG_VELDA.SET_RESTRICOES"(1, 0, 0);
SELECT 'insert=' || "VELDA.PKG_VELDA.GET_NO_INSERT"();
INSERT INTO "VELDA.VELDA_SESSION" (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '1', 1);
INSERT INTO "VELDA_FRO.IMPORTACAO_DADOS_EPTA" (ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, DATA_IMPORTACAO, SITUACAO)
    VALUES ("NEXTVAL"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA'), 1, "SYSDATE"(), 'I');
INSERT INTO "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM" (ID_IMPORTACAO_DADOS_EPTA_ITEM, ID_IMPORTACAO_DADOS_EPTA,
    IDENTIFICACAO_VEICULO, IDENTIFICADOR_PRODUTO, CODIGO_EMPRESA, CODIGO_FRENTISTA, QUANTIDADE, VALOR_UNITARIO,
    VALOR_TOTAL_ABASTECIMENTO, DATA_ABASTECIMENTO)
    VALUES ("NEXTVAL"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM'), "CURRVAL"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA'),
            'RTA3B45', '002', 1, 101, 300, 5.699, 1709.7, julianday('2024-03-01 10:00'));
SELECT "VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO"(1);
SELECT 'requisicao=' || ANO_REQUISICAO || '/' || NUMERO_REQUISICAO FROM "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM";
SELECT "VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO"(1);
SELECT 'requisicoes=' || count(*) FROM "VELDA_MAT.REQUISICAO";
SELECT "VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR"(1, 'REQ', 'DOC 1', 3, NULL, 10);
)SQL");
    // SQLite's own upper() changes ASCII letters only, so the accented capitals show that the
    // extension's version is in use. Both streams are printed on failure, since an early stop by
    // -bail explains itself only in err.
    EXPECT_TRUE(result.out.contains(QStringLiteral("empresa=1 usuario=VELDA upper=AÇÃO")))
        << result.out.toStdString() << result.err.toStdString();
    // The built-in LIKE ignores ASCII case and would give 1 for 'Abc' LIKE 'a%'; 0 proves the
    // case-sensitive replacement. decode treats two NULLs as equal, unlike the = operator.
    EXPECT_TRUE(result.out.contains(QStringLiteral("like=0 decode=nulo lpad=007")));
    // The tolerance of 0.01 day is about 14 minutes, wide enough for a slow run yet narrow enough
    // to catch a UTC value in a zone whole hours away.
    EXPECT_TRUE(result.out.contains(QStringLiteral("sysdate=1")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("filhos=1")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("erro=O campo RAZAO_SOCIAL é obrigatório")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("insert=1")));
    // The year matches the item's supply date, 2024-03-01, not the day the test runs.
    EXPECT_TRUE(result.out.contains(QStringLiteral("requisicao=2024/1")));
    // Counted after DESFAZER_IMPORTACAO, so the requisition seen just before must be gone again.
    EXPECT_TRUE(result.out.contains(QStringLiteral("requisicoes=0")));
    // The last statement fails as the accounting road expects: -bail stops there with the engine's error.
    EXPECT_NE(result.exitCode, 0);
    // A non-zero code could also be run()'s own -1, so the message is what pins down the cause.
    EXPECT_TRUE(result.err.contains(QStringLiteral("CTB_ONLINE"))) << result.err.toStdString();
}

// The trigger counts the rows already present before each insert: with 0 and 1 the insert passes,
// with 2 it aborts. The call thus fails on its third item, after two have been written, and
// nothing of those two may remain.
TEST_F(ShellTest, ProcessingFromTheShellIsAtomic) {
    // This script runs without the extension, so the ids are literals instead of NEXTVAL calls.
    // The trigger is not TEMP, because it has to outlive this shell and act in the next one.
    const QByteArray setup = R"SQL(
INSERT INTO "VELDA_FRO.IMPORTACAO_DADOS_EPTA" (ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, DATA_IMPORTACAO, SITUACAO)
    VALUES (1, 1, 2460400, 'I');
INSERT INTO "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM" (ID_IMPORTACAO_DADOS_EPTA_ITEM, ID_IMPORTACAO_DADOS_EPTA,
    IDENTIFICACAO_VEICULO, IDENTIFICADOR_PRODUTO, QUANTIDADE) VALUES
    (1, 1, 'ABC1234', '001', 100), (2, 1, 'BRA2E19', '001', 120), (3, 1, 'DEF5678', '003', 40);
CREATE TRIGGER FALHA_TERCEIRA BEFORE INSERT ON "VELDA_MAT.REQUISICAO_ITEM"
    WHEN (SELECT count(*) FROM "VELDA_MAT.REQUISICAO_ITEM") >= 2
    BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;
)SQL";
    ASSERT_EQ(shell(path(), setup, false).exitCode, 0);

    const Outcome failed =
        shell(path(), "SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO\"(1);\n");
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("falha simulada"))) << failed.err.toStdString();

    // A plain shell, without the extension, reads the tables and the views.
    const Outcome after = shell(path(), R"SQL(
SELECT 'requisicoes=' || count(*) FROM "VELDA_MAT.REQUISICAO";
SELECT 'marcadas=' || count(*) FROM "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM" WHERE NUMERO_REQUISICAO IS NOT NULL;
SELECT 'view=' || count(*) FROM "VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA";
SELECT 'ativos=' || count(*) FROM "VELDA_RH.V_FUNCIONARIO_ATIVO";
)SQL",
                                false);
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_TRUE(after.out.contains(QStringLiteral("requisicoes=0"))) << after.out.toStdString();
    // The items' own update must be rolled back as well as the new requisitions, otherwise they
    // would point to numbers that do not exist.
    EXPECT_TRUE(after.out.contains(QStringLiteral("marcadas=0")));
    // This count and the next follow from the demo data set and change with it.
    EXPECT_TRUE(after.out.contains(QStringLiteral("view=7")));
    EXPECT_TRUE(after.out.contains(QStringLiteral("ativos=4")));

    // The sequence the failed call drew from is not rewound.
    const Outcome next =
        shell(path(), "DROP TRIGGER FALHA_TERCEIRA;\n"
                      "SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO\"(1);\n"
                      "SELECT 'numeros=' || group_concat(NUMERO_REQUISICAO) FROM "
                      "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\";\n");
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    // The failed call used up 1, 2 and 3, the last one drawn before its item was refused, so the
    // same three items now get 4, 5 and 6.
    EXPECT_TRUE(next.out.contains(QStringLiteral("numeros=4,5,6"))) << next.out.toStdString();
}

// Uses no fixture, because create needs a path where no database exists yet.
TEST(ErpdbCommandTest, CreateShowAndGenerate) {
    testsupport::TempDir dir;
    const QString command = QStringLiteral(ERPDB_COMMAND_PATH);
    const QString database = dir.path(QStringLiteral("demo.db"));

    const Outcome created = run(command, {QStringLiteral("create"), database});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // create puts this sample file in a folder beside the database without being asked.
    EXPECT_TRUE(QFile::exists(dir.path(QStringLiteral("epta/abast_demo.txt"))));

    // Asks for the empty data set on purpose: the show below still finds the demo companies, so
    // the refusal left the first database in place.
    const Outcome again =
        run(command, {QStringLiteral("create"), database, QStringLiteral("--data"), QStringLiteral("empty")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("já existe"))) << again.err.toStdString();

    const Outcome shown = run(command, {QStringLiteral("show"), database});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    for (const char* expected :
         {"Empresas:", "Transportes São João Ltda", "Expresso Serra Azul S.A.", "filial de 1",
          "Parâmetros da integração EPTA:", "De Para de produtos EPTA:", "Placas parametrizadas:",
          "Importações EPTA:", "Linhas por tabela:", "VELDA_MAT.MATERIAL: 12"})
        EXPECT_TRUE(shown.out.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                     << shown.out.toStdString();

    const Outcome missing = run(command, {QStringLiteral("show"), dir.path(QStringLiteral("nada.db"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("não existe")));

    const QString supply = dir.path(QStringLiteral("abast.txt"));
    const Outcome generated =
        run(command, {QStringLiteral("generate"), supply, QStringLiteral("--lines"), QStringLiteral("25"),
                      QStringLiteral("--company"), QStringLiteral("2")});
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    QFile file(supply);
    // Opened without the Text flag, so a carriage return would stay in the line and count towards
    // its size.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // This has to be an ASSERT, since lines[0] is indexed below.
    ASSERT_EQ(lines.size(), 26); // 25 lines and the empty rest after the last line end
    EXPECT_EQ(lines[0].size(), 203);
    // With --company 2, the three bytes from zero-based offset 51 must read 002.
    EXPECT_EQ(lines[0].mid(51, 3), QByteArray("002"));

    // Exit code 2 marks wrong usage, 1 a refused or failed operation. supply already exists here,
    // yet the missing option decides the result.
    EXPECT_EQ(run(command, {QStringLiteral("generate"), supply}).exitCode, 2) << "--lines is required";
    EXPECT_EQ(run(command, {QStringLiteral("create"), dir.path(QStringLiteral("x.db")),
                            QStringLiteral("--data"), QStringLiteral("muito")})
                  .exitCode,
              2);
}

// The first target is a real database, the costliest file to overwrite by a mistyped path.
TEST(ErpdbCommandTest, GenerateLeavesAnExistingFileAloneUnlessForced) {
    testsupport::TempDir dir;
    const QString command = QStringLiteral(ERPDB_COMMAND_PATH);
    const QString database = dir.path(QStringLiteral("erp.db"));
    erpdb::createDatabase(database, erpdb::DataSet::Empty);
    // Gives an empty array when the file cannot be opened, which cannot equal the generated
    // content expected further down.
    const auto contentOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contentOf(database);
    const QStringList lines{QStringLiteral("--lines"), QStringLiteral("3")};

    const Outcome refused = run(command, QStringList{QStringLiteral("generate"), database} + lines);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("já existe"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << refused.err.toStdString();
    EXPECT_EQ(contentOf(database), before) << "the database must be left as it was";

    const QString supply = dir.path(QStringLiteral("abast.txt"));
    // Writes three lines without --force, which works because the path is new, and leaves the
    // forced run a real file to replace.
    ASSERT_EQ(run(command, QStringList{QStringLiteral("generate"), supply} + lines).exitCode, 0);
    const Outcome forced =
        run(command, QStringList{QStringLiteral("generate"), supply, QStringLiteral("--force"),
                                 QStringLiteral("--lines"), QStringLiteral("5"), QStringLiteral("--seed"),
                                 QStringLiteral("7")});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    // The arguments are 5 lines, company 1 and seed 7; --company was not given, so this also fixes
    // its default at 1. Comparing every byte shows that the old three lines were replaced, not
    // added to.
    EXPECT_EQ(contentOf(supply), erpdb::generateSupplyFile(5, 1, 7));

    // novo.db does not exist, so the code 2 comes from the option itself and not from a file in
    // the way.
    EXPECT_EQ(run(command,
                  {QStringLiteral("create"), dir.path(QStringLiteral("novo.db")), QStringLiteral("--force")})
                  .exitCode,
              2)
        << "create never replaces a database";
}

} // namespace
