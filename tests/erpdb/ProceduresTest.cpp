#include "ErpDbTestSupport.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using erpdbtest::EptaFixture;
using erpdbtest::errorOf;
using erpdbtest::rows;

namespace {

class ProceduresTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    EptaFixture epta{dir.path(QStringLiteral("erp.db"))};
};

TEST_F(ProceduresTest, ProcessingCreatesOneRequisitionPerLineAndMarksTheLines) {
    ASSERT_EQ(epta.process(epta.importId), QString());

    // Requisition numbers come from the sequence; years from the supply date.
    const QString lines =
        rows(epta.db(), QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM, ANO_REQUISICAO, "
                                       "NUMERO_REQUISICAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                       "ORDER BY 1"));
    EXPECT_EQ(lines, QStringLiteral("%1|2024|1\n%2|2023|2").arg(epta.firstLine).arg(epta.secondLine));

    EXPECT_EQ(
        rows(epta.db(), QStringLiteral("SELECT R.ANO_REQUISICAO, R.NUMERO_REQUISICAO, R.CODIGO_EMPRESA, "
                                       "R.CODIGO_TIPO_MOVIMENTACAO, date(R.DATA_REQUISICAO), R.USUARIO, "
                                       "R.ORIGEM, R.ID_IMPORTACAO_DADOS_EPTA_ITEM, I.SEQUENCIA, "
                                       "I.CODIGO_MATERIAL, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_TOTAL, "
                                       "I.CODIGO_CONTA_CONTABIL, I.CODIGO_OBJETO_CUSTO, I.CODIGO_EQUIPAMENTO "
                                       "FROM \"VELDA_MAT.REQUISICAO\" R JOIN \"VELDA_MAT.REQUISICAO_ITEM\" I "
                                       "USING (ANO_REQUISICAO, NUMERO_REQUISICAO) ORDER BY 2")),
        QStringLiteral("2024|1|1|10|2024-03-01|VELDA|EPTA|%1|1|1001|150.5|5.899|887.8|4|100|501\n"
                       "2023|2|1|10|2023-12-31|VELDA|EPTA|%2|1|1001|200|5.899|1179.8|4|100|502")
            .arg(epta.firstLine)
            .arg(epta.secondLine));
}

TEST_F(ProceduresTest, UndoRemovesTheRequisitionsAndClearsTheLines) {
    const QString before = epta.snapshot();
    ASSERT_EQ(epta.process(epta.importId), QString());
    ASSERT_NE(epta.snapshot(), before);

    ASSERT_EQ(epta.undo(epta.importId), QString());
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("C"));
    ASSERT_EQ(
        errorOf(epta.db(), QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" SET SITUACAO = 'I'")),
        QString());
    EXPECT_EQ(epta.snapshot(), before) << "apart from its state, the import is as it was";

    // Processing again after an undo is allowed and draws new numbers: a requisition number is never reused.
    ASSERT_EQ(epta.process(epta.importId), QString());
    EXPECT_EQ(
        rows(epta.db(), QStringLiteral("SELECT group_concat(NUMERO_REQUISICAO) FROM (SELECT "
                                       "NUMERO_REQUISICAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                       "ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM)")),
        QStringLiteral("3,4"));
}

TEST_F(ProceduresTest, TheHeadersStateMovesInTheSameCommitAsTheRequisitions) {
    // Nothing but the procedure's own commit: should the program stop before the screen saves the header,
    // the import already reads as processed (and, after an undo, as cancelled).
    const auto state = [&] {
        return rows(epta.db(), QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                                              "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
                                   .arg(epta.importId));
    };
    ASSERT_EQ(epta.process(epta.importId), QString());
    EXPECT_EQ(state(), QStringLiteral("R"));
    ASSERT_EQ(epta.undo(epta.importId), QString());
    EXPECT_EQ(state(), QStringLiteral("C"));
}

TEST_F(ProceduresTest, ATargetVehicleIsChargedInsteadOfThePlatesOwn) {
    ASSERT_EQ(errorOf(epta.db(),
                      QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" SET PLACA_PARA = 'GHI 9012', "
                                     "CODIGO_EQUIPAMENTO_PARA = 503 WHERE PLACA = 'ABC 1234'")),
              QString());
    ASSERT_EQ(epta.process(epta.importId), QString());
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT group_concat(CODIGO_EQUIPAMENTO) FROM "
                                             "(SELECT CODIGO_EQUIPAMENTO FROM \"VELDA_MAT.REQUISICAO_ITEM\" "
                                             "ORDER BY NUMERO_REQUISICAO)")),
              QStringLiteral("503,502"));
}

TEST_F(ProceduresTest, PlatesMatchWithoutSpacesOnBothSides) {
    epta.data.vehicle(510, QStringLiteral("ABC1D23"), 100)
        .plateParameter({.plate = QStringLiteral("ABC 1D23"),
                         .material = 1001,
                         .account = 4,
                         .costObject = 100,
                         .vehicle = 510});
    const auto id = epta.data.importHeader({});
    epta.data.importLine(id, {.plate = QStringLiteral("ABC1D23"), .product = QStringLiteral("001")});
    epta.data.importLine(id, {.plate = QStringLiteral(" ABC1D2"), .product = QStringLiteral("001")});
    // " ABC1D2" is another plate entirely: refused, and nothing written.
    EXPECT_TRUE(epta.process(id).contains(QStringLiteral("<ABC1D2>")));
    ASSERT_EQ(errorOf(epta.db(), QStringLiteral("DELETE FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                                "WHERE IDENTIFICACAO_VEICULO = ' ABC1D2'")),
              QString());
    EXPECT_EQ(epta.process(id), QString());
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT CODIGO_EQUIPAMENTO FROM \"VELDA_MAT.REQUISICAO_ITEM\"")),
              QStringLiteral("510"));
}

TEST_F(ProceduresTest, AnEmptyMessageCountsAsAValidLine) {
    ASSERT_EQ(
        errorOf(epta.db(),
                QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET MENSAGEM_ERRO = ''")),
        QString());
    EXPECT_EQ(epta.process(epta.importId), QString());
}

struct Refusal {
    const char* name;
    std::function<void(EptaFixture&)> arrange;
    bool useMissingImport;
    const char* expected; // a part of the error text
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class ProcessingRefusalTest : public ::testing::TestWithParam<Refusal> {};

void sql(EptaFixture& f, const QString& statement) {
    const QString error = errorOf(f.db(), statement);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

const Refusal refusals[] = {
    {"ImportMissing", [](EptaFixture&) {}, true, "Importação EPTA 999 não encontrada"},
    {"AlreadyProcessed",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET ANO_REQUISICAO = "
                               "2024, NUMERO_REQUISICAO = 77 WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = %1")
                    .arg(f.secondLine));
     },
     false, "já foi processada"},
    {"LineWithMessage",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET MENSAGEM_ERRO = "
                               "'- Atenção! Frentista...' WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = %1")
                    .arg(f.secondLine));
     },
     false, "erro de validação"},
    {"MovementTypeEmpty",
     [](EptaFixture& f) {
         sql(f,
             QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CODIGO_TIPO_MOVIMENTACAO_REQ = NULL"));
     },
     false, "Tipo de movimentação"},
    {"MovementTypeUnknown",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CODIGO_TIPO_MOVIMENTACAO_REQ = 999"));
     },
     false, "O tipo de movimentação 999 informado nos parâmetros da integração EPTA não está cadastrado."},
    {"ImportWithoutLines",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("DELETE FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                               "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
                    .arg(f.importId));
     },
     false, "não possui linhas a processar"},
    {"NoSettingsRow",
     [](EptaFixture& f) { sql(f, QStringLiteral("DELETE FROM \"VELDA_FRO.PARAMETRO_EPTA\"")); }, false,
     "Tipo de movimentação"},
    {"PlateNotParametrized",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("DELETE FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" WHERE PLACA = 'BRA 2E19'"));
     },
     false, "A placa <BRA2E19> com o produto EPTA <001>"},
    {"ProductNotInMapping",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET "
                               "IDENTIFICADOR_PRODUTO = '099' WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = %1")
                    .arg(f.secondLine));
     },
     false, "<099>"},
    {"ProductWithoutMaterial",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET "
                               "IDENTIFICADOR_PRODUTO = '007' WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = %1")
                    .arg(f.secondLine));
     },
     false, "não possui Material Para"},
    {"CostObjectMissing",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" SET CODIGO_OBJETO_CUSTO = NULL "
                               "WHERE PLACA = 'BRA 2E19'"));
     },
     false, "exige objeto de custo"},
    {"VehicleMissing",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" SET CODIGO_EQUIPAMENTO = NULL "
                               "WHERE PLACA = 'BRA 2E19'"));
     },
     false, "não possui veículo"},
    {"TargetVehicleUnknown",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" SET CODIGO_EQUIPAMENTO_PARA = 999 "
                               "WHERE PLACA = 'BRA 2E19'"));
     },
     false, "veículo 999"},
    {"QuantityMissing",
     [](EptaFixture& f) {
         sql(f, QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET QUANTIDADE = NULL "
                               "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = %1")
                    .arg(f.secondLine));
     },
     false, "quantidade"},
};

TEST_P(ProcessingRefusalTest, RefusesWithAClearMessageAndChangesNothing) {
    testsupport::TempDir dir;
    EptaFixture epta(dir.path(QStringLiteral("erp.db")));
    const Refusal& refusal = GetParam();
    refusal.arrange(epta);
    const QString before = epta.snapshot();

    const QString error = epta.process(refusal.useMissingImport ? 999 : epta.importId);

    EXPECT_TRUE(error.contains(QString::fromUtf8(refusal.expected))) << error.toStdString();
    EXPECT_EQ(epta.snapshot(), before);
    // No requisition number was drawn: the next one handed out is still the first.
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT \"NEXTVAL\"('VELDA_MAT.SQ_REQUISICAO')")),
              QStringLiteral("1"));
}

TEST_F(ProceduresTest, AnImportWithoutLinesStaysImportedAndCanStillBeDeleted) {
    ASSERT_EQ(errorOf(epta.db(), QStringLiteral("DELETE FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")),
              QString());
    EXPECT_EQ(epta.process(epta.importId),
              QStringLiteral("A importação EPTA %1 não possui linhas a processar.").arg(epta.importId));
    EXPECT_TRUE(epta.undo(epta.importId).contains(QStringLiteral("não foi processada")));
    EXPECT_EQ(errorOf(epta.db(), QStringLiteral("DELETE FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                                                "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
                                     .arg(epta.importId)),
              QString());
}

TEST_F(ProceduresTest, AnUnknownMovementTypeCanBeStoredInTheSettings) {
    // The settings screen warns and saves; the schema must not refuse what the screen allows.
    EXPECT_EQ(
        errorOf(epta.db(),
                QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CODIGO_TIPO_MOVIMENTACAO_REQ = 999")),
        QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessingRefusalTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& refusal) {
                             return std::string(refusal.param.name);
                         });

TEST_F(ProceduresTest, UndoRefusesAnImportThatWasNotProcessedOrDoesNotExist) {
    const QString before = epta.snapshot();
    const QString notProcessed = epta.undo(epta.importId);
    EXPECT_TRUE(notProcessed.contains(QStringLiteral("não foi processada"))) << notProcessed.toStdString();
    EXPECT_TRUE(epta.undo(999).contains(QStringLiteral("Importação EPTA 999 não encontrada")));
    EXPECT_EQ(epta.snapshot(), before);
    EXPECT_TRUE(
        errorOf(epta.db(),
                QStringLiteral("SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO\"(NULL)"))
            .contains(QStringLiteral("Informe o identificador")));
}

TEST_F(ProceduresTest, AFailureWhileWritingUndoesEverythingTheCallWrote) {
    // The second requisition cannot be written: the first one must not survive either.
    ASSERT_EQ(errorOf(epta.db(),
                      QStringLiteral("CREATE TRIGGER FALHA_SEGUNDA BEFORE INSERT ON \"VELDA_MAT.REQUISICAO\" "
                                     "WHEN (SELECT count(*) FROM \"VELDA_MAT.REQUISICAO\") >= 1 "
                                     "BEGIN SELECT RAISE(ABORT, 'falha simulada na gravação'); END")),
              QString());
    const QString before = epta.snapshot();
    EXPECT_TRUE(epta.process(epta.importId).contains(QStringLiteral("falha simulada")));
    EXPECT_EQ(epta.snapshot(), before);

    // Inside the caller's transaction: the caller's own earlier work stays, only the procedure's is undone.
    ASSERT_EQ(errorOf(epta.db(),
                      QStringLiteral("BEGIN; UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" SET NOME_ARQUIVO = "
                                     "'abast'")),
              QString());
    EXPECT_TRUE(epta.process(epta.importId).contains(QStringLiteral("falha simulada")));
    EXPECT_FALSE(sqlite3_get_autocommit(epta.db())) << "the caller's transaction must still be open";
    ASSERT_EQ(errorOf(epta.db(), QStringLiteral("COMMIT")), QString());
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT NOME_ARQUIVO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("abast"));
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT count(*) FROM \"VELDA_MAT.REQUISICAO\"")),
              QStringLiteral("0"));
}

TEST_F(ProceduresTest, ALineRefusedOnlyWhenItIsWrittenTakesBackTheLinesWrittenBeforeIt) {
    // Writing the first requisition takes away the second line's plate parameter: every line passed the
    // check made before writing, and the second is refused when it is read again to be written.
    ASSERT_EQ(errorOf(epta.db(),
                      QStringLiteral("CREATE TRIGGER TIRA_PARAMETRO AFTER INSERT ON \"VELDA_MAT.REQUISICAO\" "
                                     "BEGIN DELETE FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" "
                                     "WHERE PLACA = 'BRA 2E19'; END")),
              QString());
    const QString before = epta.snapshot();
    const QString parameters =
        rows(epta.db(), QStringLiteral("SELECT * FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\""));

    const QString error = epta.process(epta.importId);

    EXPECT_TRUE(error.contains(
        QStringLiteral("A placa <BRA2E19> com o produto EPTA <001> da linha %1").arg(epta.secondLine)))
        << error.toStdString();
    EXPECT_EQ(epta.snapshot(), before) << "the first line's requisition and mark are taken back";
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT * FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\"")), parameters)
        << "and so is what writing it changed";
    // The first line's number was drawn before the refusal: a sequence never gives a number back.
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT \"NEXTVAL\"('VELDA_MAT.SQ_REQUISICAO')")),
              QStringLiteral("2"));
}

TEST_F(ProceduresTest, ManyLinesBecomeOneRequisitionEachInTheOrderOfTheirKeysAndAreUndoneWhole) {
    // More lines than the connection keeps in its small cache, stored in the reverse order of their keys.
    ASSERT_EQ(errorOf(epta.db(), QStringLiteral("PRAGMA cache_size = 10")), QString());
    ASSERT_EQ(
        errorOf(epta.db(),
                QStringLiteral(
                    "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" (ID_IMPORTACAO_DADOS_EPTA_ITEM, "
                    "ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, IDENTIFICADOR_PRODUTO, CODIGO_EMPRESA, "
                    "CODIGO_FRENTISTA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO, "
                    "DATA_ABASTECIMENTO, NUMERO_CUPOM) "
                    "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 600) "
                    "SELECT 100000 - I, %1, CASE I % 2 WHEN 0 THEN 'ABC1234' ELSE 'BRA2E19' END, '001', 1, "
                    "101, 10, 5.899, 58.99, julianday('2024-03-01') + I / 1440.0, I FROM N")
                    .arg(epta.importId)),
        QString());

    ASSERT_EQ(epta.process(epta.importId), QString());

    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT count(*), count(DISTINCT NUMERO_REQUISICAO), "
                                             "min(NUMERO_REQUISICAO), max(NUMERO_REQUISICAO) "
                                             "FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")),
              QStringLiteral("602|602|1|602"));
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT count(*) FROM (SELECT NUMERO_REQUISICAO N, "
                                             "lag(NUMERO_REQUISICAO) OVER (ORDER BY "
                                             "ID_IMPORTACAO_DADOS_EPTA_ITEM) P "
                                             "FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\") WHERE N <= P")),
              QStringLiteral("0"))
        << "numbered in the order of the lines' keys";
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT count(*) FROM \"VELDA_MAT.REQUISICAO\" R "
                                             "JOIN \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" L "
                                             "USING (ANO_REQUISICAO, NUMERO_REQUISICAO) "
                                             "WHERE R.ID_IMPORTACAO_DADOS_EPTA_ITEM = "
                                             "L.ID_IMPORTACAO_DADOS_EPTA_ITEM")),
              QStringLiteral("602"));
    EXPECT_EQ(rows(epta.db(), QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("R"));

    ASSERT_EQ(epta.undo(epta.importId), QString());
    EXPECT_EQ(
        rows(epta.db(), QStringLiteral("SELECT (SELECT count(*) FROM \"VELDA_MAT.REQUISICAO\"), "
                                       "(SELECT count(*) FROM \"VELDA_MAT.REQUISICAO_ITEM\"), "
                                       "(SELECT count(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                       "WHERE ANO_REQUISICAO IS NOT NULL OR NUMERO_REQUISICAO IS NOT NULL), "
                                       "(SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\")")),
        QStringLiteral("0|0|0|C"));
}

TEST_F(ProceduresTest, AnUndoThatFailsWhileWritingKeepsTheRequisitions) {
    ASSERT_EQ(epta.process(epta.importId), QString());
    ASSERT_EQ(
        errorOf(epta.db(),
                QStringLiteral("CREATE TRIGGER FALHA_DESFAZER BEFORE DELETE ON \"VELDA_MAT.REQUISICAO\" "
                               "WHEN OLD.NUMERO_REQUISICAO = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'falha simulada ao excluir'); END")),
        QString());
    const QString processed = epta.snapshot();
    EXPECT_TRUE(epta.undo(epta.importId).contains(QStringLiteral("falha simulada")));
    EXPECT_EQ(epta.snapshot(), processed);
}

} // namespace
