// The EPTA import's processing and undo procedures, run on every engine the ERP's database runs on: the
// embedded database, the same file through the SQLite ODBC driver, and the MariaDB server with the Oracle
// text. Each is called as the product calls it, in a block on the test's "Data_Base".

#include "ErpDbTestSupport.h"
#include "platform/db/DbError.h"
#include "support/ErpEngineFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

using erpdbtest::EptaRegister;
using platform::db::ParamKind;
using platform::db::ParamList;
using testsupport::ErpEngine;

namespace {

// Runs the two procedures through the test's own connection and compares the tables before and
// after. The base fixture opens the engine given as parameter, and epta then registers an import
// with two valid lines, which the tests alter before calling process or undo.
class ProceduresTest : public testsupport::ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the line below would go on to use data that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        epta.emplace(*data);
    }

    // The procedure's error text, empty when it ran.
    QString call(const char* routine, std::optional<std::int64_t> id) {
        // The routine's name can't be a bind, so it is put into the text; the id is bound, and a
        // missing one goes as a null number, which lets a test reach the procedure's own check for
        // it.
        ParamList params;
        params.add(QStringLiteral("ID"), id ? QVariant(qlonglong(*id)) : QVariant(), ParamKind::Number);
        try {
            db->connection().execute(QStringLiteral("BEGIN VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.%1(:ID); END;")
                                         .arg(QLatin1String(routine)),
                                     params);
            return {};
        } catch (const platform::db::DatabaseError& error) {
            // Only database errors become text. Any other exception leaves the function and fails
            // the test, so it can't be mistaken for a refusal.
            return error.message();
        }
    }
    QString process(std::optional<std::int64_t> id) { return call("PROCESSAR_IMPORTACAO", id); }
    QString undo(std::optional<std::int64_t> id) { return call("DESFAZER_IMPORTACAO", id); }

    // What processing and undoing may change.
    QString snapshot() {
        // Each table is sorted by its leading columns, since an unsorted SELECT may return equal
        // contents in another order. The separators keep a row of one table from passing for a row
        // of the next. Plate parameters and the sequence are not included; tests that care about
        // them read them separately.
        return rows(QStringLiteral("SELECT * FROM VELDA_MAT.REQUISICAO ORDER BY 1, 2")) + "\n--\n" +
               rows(QStringLiteral("SELECT * FROM VELDA_MAT.REQUISICAO_ITEM ORDER BY 1, 2, 3")) + "\n--\n" +
               rows(QStringLiteral("SELECT * FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM ORDER BY 1")) +
               "\n--\n" + rows(QStringLiteral("SELECT * FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA ORDER BY 1"));
    }
    // Asking uses up a number itself, so a test calls this last, once nothing after it depends on
    // the numbering.
    QString nextRequisitionNumber() {
        return rows(QStringLiteral("SELECT VELDA_MAT.SQ_REQUISICAO.NEXTVAL FROM DUAL"));
    }

    // A trigger that makes a write fail on purpose, as each engine writes one: SQLite's on the file itself,
    // MariaDB's in its Oracle mode on the server (dropped when the test ends).
    void trigger(const QString& onFile, const QString& onServer) {
        // The parameter hides the method of the same name, hence this->. The two texts also name
        // the table differently: in the file it is a single quoted name with a dot in it, on the
        // server a schema and a table.
        if (this->onServer())
            execute(onServer);
        else
            data->connection().exec(onFile);
    }

    std::optional<EptaRegister> epta;
};

// The second line was supplied at 23:50 on 31 December 2023, so its requisition belongs to 2023
// although its number, 2, follows one of 2024.
TEST_P(ProceduresTest, ProcessingCreatesOneRequisitionPerLineAndMarksTheLines) {
    ASSERT_EQ(process(epta->importId), QString());

    // Requisition numbers come from the sequence; years from the supply date.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM, ANO_REQUISICAO, NUMERO_REQUISICAO "
                                  "FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM ORDER BY 1")),
              QStringLiteral("%1|2024|1\n%2|2023|2").arg(epta->firstLine).arg(epta->secondLine));

    // Sorted by number, because sorting by year would put the 2023 requisition first. The totals
    // agree with quantity times price to two decimals: 150.5 x 5.899 = 887.7995, shown as 887.8,
    // and 200 x 5.899 = 1179.8.
    EXPECT_EQ(
        rows(QStringLiteral(
            "SELECT R.ANO_REQUISICAO, R.NUMERO_REQUISICAO, R.CODIGO_EMPRESA, "
            "R.CODIGO_TIPO_MOVIMENTACAO, R.DATA_REQUISICAO, R.USUARIO, R.ORIGEM, "
            "R.ID_IMPORTACAO_DADOS_EPTA_ITEM, I.SEQUENCIA, I.CODIGO_MATERIAL, I.QUANTIDADE, "
            "I.VALOR_UNITARIO, I.VALOR_TOTAL, I.CODIGO_CONTA_CONTABIL, I.CODIGO_OBJETO_CUSTO, "
            "I.CODIGO_EQUIPAMENTO FROM VELDA_MAT.REQUISICAO R JOIN VELDA_MAT.REQUISICAO_ITEM I "
            "ON I.ANO_REQUISICAO = R.ANO_REQUISICAO AND I.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO "
            "ORDER BY 2")),
        QStringLiteral("2024|1|1|10|2024-03-01 08:15:00|VELDA|EPTA|%1|1|1001|150.5|5.899|887.8|4|100|501\n"
                       "2023|2|1|10|2023-12-31 23:50:00|VELDA|EPTA|%2|1|1001|200|5.899|1179.8|4|100|502")
            .arg(epta->firstLine)
            .arg(epta->secondLine));
}

TEST_P(ProceduresTest, UndoRemovesTheRequisitionsAndClearsTheLines) {
    const QString before = snapshot();
    ASSERT_EQ(process(epta->importId), QString());
    // Guards the comparison after the undo: had processing changed nothing, an undo that does
    // nothing would pass too.
    ASSERT_NE(snapshot(), before);

    ASSERT_EQ(undo(epta->importId), QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA")),
              QStringLiteral("C"));
    // The state is the one thing an undo leaves different, C where the import began with I.
    // Putting it back by hand lets the whole snapshot be compared, instead of leaving the header
    // out.
    execute(QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA SET SITUACAO = 'I'"));
    EXPECT_EQ(snapshot(), before) << "apart from its state, the import is as it was";

    // Processing again after an undo is allowed and draws new numbers: a requisition number is never reused.
    ASSERT_EQ(process(epta->importId), QString());
    // The first run took 1 and 2, and the undo deleted those requisitions without turning the
    // sequence back.
    EXPECT_EQ(rows(QStringLiteral("SELECT NUMERO_REQUISICAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM "
                                  "ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM")),
              QStringLiteral("3\n4"));
}

// The state is read straight after each call, with no statement in between that could have set it:
// R after processing, C after the undo.
TEST_P(ProceduresTest, TheHeadersStateMovesInTheSameCommitAsTheRequisitions) {
    // Nothing but the procedure's own commit: should the program stop before the screen saves the header,
    // the import already reads as processed (and, after an undo, as cancelled).
    const auto state = [&] {
        return rows(QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA "
                                   "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
                        .arg(epta->importId));
    };
    ASSERT_EQ(process(epta->importId), QString());
    EXPECT_EQ(state(), QStringLiteral("R"));
    ASSERT_EQ(undo(epta->importId), QString());
    EXPECT_EQ(state(), QStringLiteral("C"));
}

// Only the first line's plate gets a target vehicle. The second line has none and stays on 502,
// which shows that the target is looked up per plate and doesn't carry over to the next line.
TEST_P(ProceduresTest, ATargetVehicleIsChargedInsteadOfThePlatesOwn) {
    execute(QStringLiteral("UPDATE VELDA_FRO.PARAMETRO_PLACA_EPTA SET PLACA_PARA = 'GHI 9012', "
                           "CODIGO_EQUIPAMENTO_PARA = 503 WHERE PLACA = 'ABC 1234'"));
    ASSERT_EQ(process(epta->importId), QString());
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT CODIGO_EQUIPAMENTO FROM VELDA_MAT.REQUISICAO_ITEM ORDER BY NUMERO_REQUISICAO")),
              QStringLiteral("503\n502"));
}

// The parameter is stored with a space and the line without one, and they must still meet.
TEST_P(ProceduresTest, PlatesMatchWithoutSpacesOnBothSides) {
    data->vehicle(510, QStringLiteral("ABC1D23"), 100)
        .plateParameter({.plate = QStringLiteral("ABC 1D23"),
                         .material = 1001,
                         .account = 4,
                         .costObject = 100,
                         .vehicle = 510});
    // A second import, apart from the fixture's own. That one is never processed here, so the only
    // requisition item at the end comes from this import.
    const auto id = data->importHeader({});
    data->importLine(id, {.plate = QStringLiteral("ABC1D23"), .product = QStringLiteral("001")});
    // The leading space makes this seven characters, as long as a real plate, but only six are
    // left once it is removed. The message shows the plate in that shortened form.
    data->importLine(id, {.plate = QStringLiteral(" ABC1D2"), .product = QStringLiteral("001")});
    // " ABC1D2" is another plate entirely: refused, and nothing written.
    EXPECT_TRUE(process(id).contains(QStringLiteral("<ABC1D2>")));
    // Compares with the text as stored, so the space has to be written here. The line that remains
    // is valid, and the same import can then be processed.
    execute(QStringLiteral(
        "DELETE FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE IDENTIFICACAO_VEICULO = ' ABC1D2'"));
    EXPECT_EQ(process(id), QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT CODIGO_EQUIPAMENTO FROM VELDA_MAT.REQUISICAO_ITEM")),
              QStringLiteral("510"));
}

TEST_P(ProceduresTest, AnEmptyMessageCountsAsAValidLine) {
    // Oracle stores an empty text as null; the embedded database and MariaDB keep it empty, and the procedure
    // takes it as no message either way.
    execute(QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET MENSAGEM_ERRO = ''"));
    // The update has no WHERE, so both lines carry the empty text. If it counted as a message, the
    // import would be refused as having validation errors.
    EXPECT_EQ(process(epta->importId), QString());
}

TEST_P(ProceduresTest, AnImportWithoutLinesStaysImportedAndCanStillBeDeleted) {
    execute(QStringLiteral("DELETE FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"));
    // Compared in full, unlike most refusals here, because the message has to name the import.
    EXPECT_EQ(process(epta->importId),
              QStringLiteral("A importação EPTA %1 não possui linhas a processar.").arg(epta->importId));
    // The refused call must not have moved the state to processed, or this undo would find
    // something to cancel.
    EXPECT_TRUE(undo(epta->importId).contains(QStringLiteral("não foi processada")));
    EXPECT_NO_THROW(execute(
        QStringLiteral("DELETE FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
            .arg(epta->importId)));
}

// The unknown type is refused only later, when an import is processed: the MovementTypeUnknown
// case below covers that side. A foreign key on this column would make the update throw.
TEST_P(ProceduresTest, AnUnknownMovementTypeCanBeStoredInTheSettings) {
    // The settings screen warns and saves; the schema must not refuse what the screen allows.
    EXPECT_NO_THROW(
        execute(QStringLiteral("UPDATE VELDA_FRO.PARAMETRO_EPTA SET CODIGO_TIPO_MOVIMENTACAO_REQ = 999")));
}

TEST_P(ProceduresTest, UndoRefusesAnImportThatWasNotProcessedOrDoesNotExist) {
    const QString before = snapshot();
    // Kept in a variable so that the text can be printed if the check fails.
    const QString notProcessed = undo(epta->importId);
    EXPECT_TRUE(notProcessed.contains(QStringLiteral("não foi processada"))) << notProcessed.toStdString();
    EXPECT_TRUE(undo(999).contains(QStringLiteral("Importação EPTA 999 não encontrada")));
    EXPECT_EQ(snapshot(), before);
    // A null id has a message of its own, and is not reported as an import that wasn't found.
    EXPECT_TRUE(undo(std::nullopt).contains(QStringLiteral("Informe o identificador")));
}

// The trigger counts the requisitions before each insert. The first insert sees none and passes,
// the second sees one and fails, so there is always one written requisition to take back.
TEST_P(ProceduresTest, AFailureWhileWritingUndoesEverythingTheCallWrote) {
    // The second requisition cannot be written: the first one must not survive either.
    trigger(
        QStringLiteral("CREATE TRIGGER TESTE_FALHA_SEGUNDA BEFORE INSERT ON \"VELDA_MAT.REQUISICAO\" "
                       "WHEN (SELECT count(*) FROM \"VELDA_MAT.REQUISICAO\") >= 1 "
                       "BEGIN SELECT RAISE(ABORT, 'falha simulada na gravação'); END"),
        QStringLiteral("CREATE TRIGGER VELDA_MAT.TESTE_FALHA_SEGUNDA BEFORE INSERT ON VELDA_MAT.REQUISICAO "
                       "FOR EACH ROW BEGIN IF (SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO) >= 1 THEN "
                       "RAISE_APPLICATION_ERROR(-20999, 'falha simulada na gravação'); END IF; END;"));
    // Taken after the trigger is in place and before the first call. Being equal again means the
    // requisition, its item, the line's mark and the header's state are all back.
    const QString before = snapshot();
    EXPECT_TRUE(process(epta->importId).contains(QStringLiteral("falha simulada")));
    EXPECT_EQ(snapshot(), before);

    // Inside the caller's transaction: the caller's own earlier work stays, only the procedure's is undone.
    db->startTransaction();
    // Goes through the same connection as the procedure, and so belongs to the transaction just
    // opened. The new file name is the sign to look for after the commit.
    db->connection().execute(
        QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA SET NOME_ARQUIVO = 'abast'"));
    EXPECT_TRUE(process(epta->importId).contains(QStringLiteral("falha simulada")));
    // A procedure that rolled back the whole transaction would close it here and lose the file
    // name as well.
    EXPECT_TRUE(db->inTransaction()) << "the caller's transaction must still be open";
    db->commit();
    EXPECT_EQ(rows(QStringLiteral("SELECT NOME_ARQUIVO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA")),
              QStringLiteral("abast"));
    // The commit must not bring in a requisition left over from the failed call.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO")), QStringLiteral("0"));
}

// Unlike the simulated failure above, the error here is the procedure's own refusal, raised after
// it has begun to write. It has to undo its work on this path too.
TEST_P(ProceduresTest, ALineRefusedOnlyWhenItIsWrittenTakesBackTheLinesWrittenBeforeIt) {
    // Writing the first requisition takes away the second line's plate parameter: every line passed the
    // check made before writing, and the second is refused when it is read again to be written.
    trigger(
        QStringLiteral("CREATE TRIGGER TESTE_TIRA_PARAMETRO AFTER INSERT ON \"VELDA_MAT.REQUISICAO\" "
                       "BEGIN DELETE FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" WHERE PLACA = 'BRA 2E19'; END"),
        QStringLiteral("CREATE TRIGGER VELDA_MAT.TESTE_TIRA_PARAMETRO AFTER INSERT ON VELDA_MAT.REQUISICAO "
                       "FOR EACH ROW BEGIN DELETE FROM VELDA_FRO.PARAMETRO_PLACA_EPTA "
                       "WHERE PLACA = 'BRA 2E19'; END;"));
    const QString before = snapshot();
    // Read separately because the snapshot leaves this table out, and it is the one the trigger
    // changes.
    const QString parameters =
        rows(QStringLiteral("SELECT * FROM VELDA_FRO.PARAMETRO_PLACA_EPTA ORDER BY 1"));

    const QString error = process(epta->importId);

    // The plate is stored as 'BRA 2E19' but named without its space, and the message tells which
    // line was refused.
    EXPECT_TRUE(error.contains(
        QStringLiteral("A placa <BRA2E19> com o produto EPTA <001> da linha %1").arg(epta->secondLine)))
        << error.toStdString();
    EXPECT_EQ(snapshot(), before) << "the first line's requisition and mark are taken back";
    // The trigger's delete ran inside the call, so it is taken back with the rest.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM VELDA_FRO.PARAMETRO_PLACA_EPTA ORDER BY 1")), parameters)
        << "and so is what writing it changed";
    // The first line's number was drawn before the refusal: a sequence never gives a number back.
    EXPECT_EQ(nextRequisitionNumber(), QStringLiteral("2"));
}

// Checks that numbering, links and undo hold when the procedure reads the lines while writing to
// the same table, as well as for an import of two lines.
TEST_P(ProceduresTest, ManyLinesBecomeOneRequisitionEachInTheOrderOfTheirKeysAndAreUndoneWhole) {
    // More lines than the embedded database's connection keeps in its small cache, stored in the reverse
    // order of their keys.
    if (engine() == ErpEngine::Embedded)
        data->connection().exec(QStringLiteral("PRAGMA cache_size = 10"));
    const QString insert = QStringLiteral(
        "INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM (ID_IMPORTACAO_DADOS_EPTA_ITEM, "
        "ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, IDENTIFICADOR_PRODUTO, CODIGO_EMPRESA, "
        "CODIGO_FRENTISTA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO, DATA_ABASTECIMENTO, "
        "NUMERO_CUPOM) VALUES (:ID, :IMPORTACAO, :PLACA, '001', 1, 101, 10, 5.899, 58.99, :DATA, :CUPOM)");
    // One transaction for all 600 inserts, committed before processing, so the call starts with
    // none open.
    db->startTransaction();
    for (int i = 1; i <= 600; ++i) {
        // Keys run down from 99999 to 99400 while the rows go in, so insertion order and key order
        // are opposite. Numbering by insertion order would show in the check further down.
        ParamList line;
        line.add(QStringLiteral("ID"), 100000 - i, ParamKind::Number);
        line.add(QStringLiteral("IMPORTACAO"), qlonglong(epta->importId), ParamKind::Number);
        // Both plates have parameters from the fixture, where they are written with a space, so
        // every added line can be processed.
        line.add(QStringLiteral("PLACA"), i % 2 == 0 ? QStringLiteral("ABC1234") : QStringLiteral("BRA2E19"),
                 ParamKind::Text);
        line.add(QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(60 * i),
                 ParamKind::DateTime);
        line.add(QStringLiteral("CUPOM"), i, ParamKind::Number);
        db->connection().execute(insert, line);
    }
    db->commit();

    ASSERT_EQ(process(epta->importId), QString());

    // The 600 lines and the fixture's two. With 602 distinct numbers between 1 and 602, none is
    // missing and none is repeated.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT NUMERO_REQUISICAO), MIN(NUMERO_REQUISICAO), "
                            "MAX(NUMERO_REQUISICAO) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM")),
        QStringLiteral("602|602|1|602"));
    // Counts the lines whose number isn't above that of the line before. The first line has no
    // predecessor, so its comparison is with null and doesn't count.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT NUMERO_REQUISICAO N, "
                                  "LAG(NUMERO_REQUISICAO) OVER (ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM) P "
                                  "FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM) NUMERADAS WHERE N <= P")),
              QStringLiteral("0"))
        << "numbered in the order of the lines' keys";
    // Follows the link both ways: the line holds the requisition's year and number, and the
    // requisition the line's key. Two lines with swapped numbers would lower the count.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO R "
                  "JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM L "
                  "ON L.ANO_REQUISICAO = R.ANO_REQUISICAO AND L.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO "
                  "WHERE R.ID_IMPORTACAO_DADOS_EPTA_ITEM = L.ID_IMPORTACAO_DADOS_EPTA_ITEM")),
              QStringLiteral("602"));
    EXPECT_EQ(rows(QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA")),
              QStringLiteral("R"));

    ASSERT_EQ(undo(epta->importId), QString());
    // One row with four answers: requisitions left, items left, lines still marked by year or
    // number, and the header's state. A line that kept only one of its two marks would also be
    // counted.
    EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO), "
                                  "(SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO_ITEM), "
                                  "(SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM "
                                  "WHERE ANO_REQUISICAO IS NOT NULL OR NUMERO_REQUISICAO IS NOT NULL), "
                                  "(SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA) FROM DUAL")),
              QStringLiteral("0|0|0|C"));
}

// The numbers start at 1 in a new database, so the two lines have 1 and 2, and the trigger stops
// the undo at the second.
TEST_P(ProceduresTest, AnUndoThatFailsWhileWritingKeepsTheRequisitions) {
    ASSERT_EQ(process(epta->importId), QString());
    // On the server OLD goes without Oracle's colon, which the layer would take for a bind.
    trigger(
        QStringLiteral("CREATE TRIGGER TESTE_FALHA_DESFAZER BEFORE DELETE ON \"VELDA_MAT.REQUISICAO\" "
                       "WHEN OLD.NUMERO_REQUISICAO = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'falha simulada ao excluir'); END"),
        QStringLiteral("CREATE TRIGGER VELDA_MAT.TESTE_FALHA_DESFAZER BEFORE DELETE ON VELDA_MAT.REQUISICAO "
                       "FOR EACH ROW BEGIN IF OLD.NUMERO_REQUISICAO = 2 THEN "
                       "RAISE_APPLICATION_ERROR(-20999, 'falha simulada ao excluir'); END IF; END;"));
    // Taken in the processed state, so the comparison also requires the header to stay R and both
    // lines to keep their marks, whether or not requisition 1 had already been deleted.
    const QString processed = snapshot();
    EXPECT_TRUE(undo(epta->importId).contains(QStringLiteral("falha simulada")));
    EXPECT_EQ(snapshot(), processed);
}

// Each test above runs once per engine, with the engine's name as the suffix in the report.
INSTANTIATE_TEST_SUITE_P(Engines, ProceduresTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);

// Every refusal of the processing procedure, on every engine: a clear message, nothing changed, no
// requisition number drawn.
struct Refusal {
    // First half of the test's name in the report, so it may hold only letters, digits and
    // underscores. A null arrange means that the fixture's data is used unchanged.
    const char* name;
    // A statement run before processing: <LINHA> stands for the second line's key, <IMPORTACAO> for the
    // import's.
    const char* arrange;
    // Calls the procedure with id 999, which no import has, instead of the fixture's.
    bool useMissingImport;
    const char* expected; // a part of the error text
};

// Where a case concerns a line or a plate, it spoils only the second line and leaves the first
// valid. A procedure that checked and wrote line by line would have drawn a number for the first
// before refusing, and the test would notice. An empty movement type and a missing settings row
// must give the same message.
const Refusal refusals[] = {
    {"ImportMissing", nullptr, true, "Importação EPTA 999 não encontrada"},
    {"AlreadyProcessed",
     "UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET ANO_REQUISICAO = 2024, NUMERO_REQUISICAO = 77 "
     "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = <LINHA>",
     false, "já foi processada"},
    {"LineWithMessage",
     "UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET MENSAGEM_ERRO = '- Atenção! Frentista...' "
     "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = <LINHA>",
     false, "erro de validação"},
    {"MovementTypeEmpty", "UPDATE VELDA_FRO.PARAMETRO_EPTA SET CODIGO_TIPO_MOVIMENTACAO_REQ = NULL", false,
     "Tipo de movimentação"},
    {"MovementTypeUnknown", "UPDATE VELDA_FRO.PARAMETRO_EPTA SET CODIGO_TIPO_MOVIMENTACAO_REQ = 999", false,
     "O tipo de movimentação 999 informado nos parâmetros da integração EPTA não está cadastrado."},
    {"ImportWithoutLines",
     "DELETE FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE ID_IMPORTACAO_DADOS_EPTA = <IMPORTACAO>", false,
     "não possui linhas a processar"},
    {"NoSettingsRow", "DELETE FROM VELDA_FRO.PARAMETRO_EPTA", false, "Tipo de movimentação"},
    {"PlateNotParametrized", "DELETE FROM VELDA_FRO.PARAMETRO_PLACA_EPTA WHERE PLACA = 'BRA 2E19'", false,
     "A placa <BRA2E19> com o produto EPTA <001>"},
    {"ProductNotInMapping",
     "UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET IDENTIFICADOR_PRODUTO = '099' "
     "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = <LINHA>",
     false, "<099>"},
    {"ProductWithoutMaterial",
     "UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET IDENTIFICADOR_PRODUTO = '007' "
     "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = <LINHA>",
     false, "não possui Material Para"},
    {"CostObjectMissing",
     "UPDATE VELDA_FRO.PARAMETRO_PLACA_EPTA SET CODIGO_OBJETO_CUSTO = NULL WHERE PLACA = 'BRA 2E19'", false,
     "exige objeto de custo"},
    {"VehicleMissing",
     "UPDATE VELDA_FRO.PARAMETRO_PLACA_EPTA SET CODIGO_EQUIPAMENTO = NULL WHERE PLACA = 'BRA 2E19'", false,
     "não possui veículo"},
    {"TargetVehicleUnknown",
     "UPDATE VELDA_FRO.PARAMETRO_PLACA_EPTA SET CODIGO_EQUIPAMENTO_PARA = 999 WHERE PLACA = 'BRA 2E19'",
     false, "veículo 999"},
    {"QuantityMissing",
     "UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET QUANTIDADE = NULL WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM "
     "= <LINHA>",
     false, "quantidade"},
};

// The parameter is a pair, a refusal and an engine, so the fixture holds the database as a member
// and hands it the engine half itself. Every pair gets its own database, and one case's changes
// can't reach another.
class ProcessingRefusalTest : public ::testing::TestWithParam<std::tuple<Refusal, ErpEngine>> {
protected:
    void SetUp() override {
        database.open(std::get<1>(GetParam()));
        // Opening may skip the test or fail; data must not be used then.
        if (IsSkipped() || HasFatalFailure())
            return;
        epta.emplace(*database.data);
    }
    // GoogleTest also calls this after a SetUp that skipped or failed, so close has to cope with a
    // database that never opened.
    void TearDown() override { database.close(); }

    testsupport::ErpEngineDatabase database;
    std::optional<EptaRegister> epta;
};

TEST_P(ProcessingRefusalTest, RefusesWithAClearMessageAndChangesNothing) {
    const Refusal& refusal = std::get<0>(GetParam());
    // The placeholders are filled in as text because the keys are only known once the fixture has
    // registered the import. A statement without a placeholder passes through unchanged.
    if (refusal.arrange)
        database.execute(QString::fromUtf8(refusal.arrange)
                             .replace(QStringLiteral("<LINHA>"), QString::number(epta->secondLine))
                             .replace(QStringLiteral("<IMPORTACAO>"), QString::number(epta->importId)));
    const auto snapshot = [&] {
        return database.rows(QStringLiteral("SELECT * FROM VELDA_MAT.REQUISICAO ORDER BY 1, 2")) + "\n--\n" +
               database.rows(QStringLiteral("SELECT * FROM VELDA_MAT.REQUISICAO_ITEM ORDER BY 1, 2, 3")) +
               "\n--\n" +
               database.rows(
                   QStringLiteral("SELECT * FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM ORDER BY 1")) +
               "\n--\n" +
               database.rows(QStringLiteral("SELECT * FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA ORDER BY 1"));
    };
    // Taken after the arranging statement, so that its change counts as the starting point and
    // only what the procedure does would show up.
    const QString before = snapshot();

    QString error;
    ParamList params;
    // The conditional turns both ids into one 64-bit type before they are bound.
    params.add(QStringLiteral("ID"), qlonglong(refusal.useMissingImport ? 999 : epta->importId),
               ParamKind::Number);
    try {
        database.db->connection().execute(
            QStringLiteral("BEGIN VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO(:ID); END;"),
            params);
    } catch (const platform::db::DatabaseError& e) {
        error = e.message();
    }

    // If the procedure ran without an error, the text is empty and contains no expected part, so a
    // missing refusal fails here as well.
    EXPECT_TRUE(error.contains(QString::fromUtf8(refusal.expected))) << error.toStdString();
    EXPECT_EQ(snapshot(), before);
    // No requisition number was drawn: the next one handed out is still the first.
    EXPECT_EQ(database.rows(QStringLiteral("SELECT VELDA_MAT.SQ_REQUISICAO.NEXTVAL FROM DUAL")),
              QStringLiteral("1"));
}

// Combines every refusal with every engine, so a new row in the table is tried on all of them
// without further code.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessingRefusalTest,
                         ::testing::Combine(::testing::ValuesIn(refusals), testsupport::allErpEngines()),
                         [](const ::testing::TestParamInfo<std::tuple<Refusal, ErpEngine>>& cell) {
                             // The refusal's name alone would repeat for each engine, and
                             // GoogleTest requires unique names; joining the two with an
                             // underscore keeps them apart and valid.
                             return std::string(std::get<0>(cell.param).name) + "_" +
                                    testsupport::nameOf(std::get<1>(cell.param));
                         });

} // namespace
