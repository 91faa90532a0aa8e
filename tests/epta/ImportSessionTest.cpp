// The import's use case run without a screen: an ImportSession over a header read by key, answering its
// questions from a script and keeping its log, on the demo database.
#include "epta/core/ImportSession.h"

#include "ScriptedImport.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/ImportDialogue.h"
#include "epta/core/StoredImportHeader.h"
#include "epta/core/SupplyImporter.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <utility>

using epta::ImportSession;
using epta::LogTone;
using epta::StoredImportHeader;
using platform::db::Query;

namespace {

using eptatest::Import;
using eptatest::ScriptedDialogue;

// Builds a new demo database in a temporary folder for each test, so imports stored by one test
// are not seen by another. The sessions work through db and the checks through connection, both on
// the same handle, so a check sees what a session has written.
class ImportSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.path(QStringLiteral("erp.db"));
        // The file has to be created and filled before it is opened, and the company chosen before
        // a session runs: 1 is the company that makes the files generated for company 2 fail.
        erpdb::createDatabase(path, erpdb::DataSet::Demo);
        connection = erpdb::openDatabase(path);
        connection.setCompany(1);
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        // The database object works on the handle that connection opened, so connection has to
        // stay open as long as db is in use.
        db->attach({QStringLiteral("sqlite3"), connection.handle()});
    }
    // Lets go of the borrowed handle before the connection that opened it is destroyed.
    void TearDown() override { db.reset(); }

    QString sample(const char* name) const {
        return dir.path(QStringLiteral("epta/%1").arg(QLatin1String(name)));
    }
    // Writes the bytes as they are, without text conversion. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value. The file is closed when out goes
    // out of scope, so its content is complete before a load reads it.
    QString write(const char* name, const QByteArray& bytes) const {
        const QString file = dir.path(QString::fromLatin1(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
    QString scalar(const QString& sql) const { return connection.scalar(sql); }
    // State|lines|lines with a message|requisitions of import `key`.
    QString stored(double key) const {
        return scalar(
            QStringLiteral("SELECT H.SITUACAO || '|' || (SELECT COUNT(*) FROM "
                           "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" T WHERE T.ID_IMPORTACAO_DADOS_EPTA = "
                           "H.ID_IMPORTACAO_DADOS_EPTA) || '|' || (SELECT COUNT(*) FROM "
                           "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" T WHERE T.ID_IMPORTACAO_DADOS_EPTA = "
                           "H.ID_IMPORTACAO_DADOS_EPTA AND length(T.MENSAGEM_ERRO) > 0) || '|' || (SELECT "
                           "COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" T WHERE "
                           "T.ID_IMPORTACAO_DADOS_EPTA = H.ID_IMPORTACAO_DADOS_EPTA AND "
                           "T.NUMERO_REQUISICAO IS NOT NULL) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" H "
                           "WHERE H.ID_IMPORTACAO_DADOS_EPTA = %1")
                .arg(key));
    }

    // Declared first and therefore destroyed last: the folder goes only after the connection to
    // the file in it has gone.
    testsupport::TempDir dir;
    QString path;
    erpdb::Connection connection;
    std::unique_ptr<platform::db::Database> db;
};

// The first character of an expected log entry is the mark the scripted dialogue puts before the
// text: here "+" for a success, "!" for an error and "~" for a warning.
const QString kImported = QStringLiteral(
    "+Arquivo Importado Com Sucesso! Utilize o Botão processar para gerar os dados no sistema!");
// Carries the log's mark in front; the check against the stored message cuts it off with mid(1).
const QString kOtherCompany =
    QStringLiteral("!- ATENÇÃO! Abastecimento importado não pertence a Empresa Selecionada!");

TEST_F(ImportSessionTest, FilesLoadIntoANewImportWithTheirMessagesStatesAndCounts) {
    // Five lines for company 1. A line takes 204 bytes, so the third starts at 408 and its
    // odometer at 419. Ten bytes are replaced by ten, which leaves the other fields in place.
    QByteArray halfWay = erpdb::generateSupplyFile(5, 1, 3);
    // The third line's odometer is no number: the load stops there, the two lines before it stay.
    halfWay.replace(2 * 204 + 11, 10, "12A4567890");
    // An empty file counts as imported, with no lines. The file that breaks off stays pending
    // although neither of its two stored lines has a message, so the state depends on the load
    // reaching its end as well as on the messages.
    struct Case {
        const char* name;
        QString file;
        ImportSession::LoadOutcome outcome;
        const char* stored; // state|lines|with a message|requisitions
        QString lastLine;   // the last line of the log before the summary
        qint64 measured;    // the lines the file was measured to hold
    } cases[] = {
        {"clean", sample("abast_demo.txt"), ImportSession::LoadOutcome::Imported, "I|14|0|0", kImported, 14},
        {"errors", sample("abast_erros.txt"), ImportSession::LoadOutcome::Pending, "P|10|9|0",
         QStringLiteral("!"), 10},
        {"empty", write("vazio.txt", ""), ImportSession::LoadOutcome::Imported, "I|0|0|0", kImported, 0},
        {"other company", write("outra.txt", erpdb::generateSupplyFile(3, 2, 5)),
         ImportSession::LoadOutcome::Pending, "P|3|3|0", QStringLiteral("!"), 3},
        {"half way", write("metade.txt", halfWay), ImportSession::LoadOutcome::Pending, "P|2|0|0",
         QStringLiteral("!\"12A4567890\" não é um valor numérico válido (campo HODOMETRO)."), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new import for each file, so the counts start from zero. Each load in these tests is
        // preceded by its own prepareLoad.
        Import import;
        import.session->prepareLoad();
        EXPECT_EQ(import.session->load(c.file), c.outcome);
        EXPECT_EQ(stored(import.header.key()), QString::fromLatin1(c.stored));
        // QList::value gives an empty text for an index out of range, so an empty log shows up as
        // a failed comparison and not as a crash.
        EXPECT_EQ(import.dialogue.beforeSummary().value(import.dialogue.beforeSummary().size() - 1),
                  c.lastLine)
            << import.dialogue.entries.join(QLatin1Char('\n')).toStdString();
        // The total is that of the whole file, not of the lines stored: the file that breaks off
        // gives 5 although only 2 lines went in.
        EXPECT_EQ(import.dialogue.total, c.measured);
        EXPECT_TRUE(import.dialogue.questions.isEmpty()) << "a new import asks nothing";
        // The header object has to follow the database without being read again by the test; the
        // expected state is the first letter of the stored summary.
        EXPECT_EQ(import.header.stateCode(), QString::fromLatin1(c.stored).left(1));
        if (QByteArray(c.name) == "other company") {
            // In the pattern '%2%' the first part is the placeholder for the message and only the
            // last percent sign is a wildcard. The message must therefore stand at the start of
            // the column, while others may follow it.
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" WHERE "
                                      "ID_IMPORTACAO_DADOS_EPTA = %1 AND MENSAGEM_ERRO LIKE '%2%'")
                           .arg(import.header.key())
                           .arg(kOtherCompany.mid(1))),
                QStringLiteral("3"));
        }
    }
}

TEST_F(ImportSessionTest, TheSameFileAgainIsReplacedOnlyWhenConfirmedAndOnlyWhilePending) {
    Import import;
    const double key = import.header.key();
    import.session->prepareLoad();
    ASSERT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    // Declined: closes as a failed load, the lines kept.
    import.session->prepareLoad();
    // No answer has been scripted yet, and the dialogue then declines.
    EXPECT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    EXPECT_EQ(import.dialogue.questions,
              QStringList{QStringLiteral(
                  "Atenção! Arquivo já importado! Desejá realmente sobrepor as informações?")});
    // Still ten lines: had the declined load gone ahead without removing the old ones, there would
    // be twenty.
    EXPECT_EQ(stored(key), QStringLiteral("P|10|9|0"));
    // Confirmed: the old lines go, the new ones come in.
    import.dialogue.answers = {true};
    import.session->prepareLoad();
    EXPECT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    // The same summary as after declining, but for another reason: ten lines were removed and ten
    // loaded.
    EXPECT_EQ(stored(key), QStringLiteral("P|10|9|0"));
    // Another file is added to what the import holds; its own lines decide the state.
    import.session->prepareLoad();
    EXPECT_EQ(import.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
    // Ten old lines and fourteen new ones make 24, and the nine messages of the first file remain.
    // The import still changes to imported, because only the lines of the file just loaded are
    // judged.
    EXPECT_EQ(stored(key), QStringLiteral("I|24|9|0"));

    // An import that is no longer pending keeps its lines: warned, nothing changed.
    Import clean;
    clean.session->prepareLoad();
    ASSERT_EQ(clean.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
    // A yes is ready, so the refusal below comes from the import's state and not from the answer.
    clean.dialogue.answers = {true};
    clean.session->prepareLoad();
    EXPECT_EQ(clean.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Refused);
    EXPECT_EQ(clean.dialogue.warnings,
              QStringList{QStringLiteral(
                  "Atenção! Não é pemitido alteração dos dados, pois os mesmos não estão pendentes!")});
    EXPECT_EQ(stored(clean.header.key()), QStringLiteral("I|14|0|0"));
}

TEST_F(ImportSessionTest, WarningsAreLookedForUnlessTheSessionsOptionsTurnThemOff) {
    // Leaves fourteen supplies in the database for the later imports to collide with.
    Import first;
    first.session->prepareLoad();
    ASSERT_EQ(first.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
    // The same file in two more imports: each of its lines is a supply the first import holds already.
    const auto warnedEntries = [](const ScriptedDialogue& dialogue) {
        // Picks the warnings out of the log by the mark at the start of the entry.
        return dialogue.entries.filter(QRegularExpression(QStringLiteral("^~")));
    };
    Import on;
    EXPECT_TRUE(on.session->options().warnings) << "the product looks for warnings";
    on.session->prepareLoad();
    // Warnings do not hold an import back: all fourteen lines are repeated supplies and the
    // outcome is still Imported.
    ASSERT_EQ(on.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
    // The warnings are kept by line, so the size counts lines that have some, not single warnings.
    EXPECT_EQ(on.session->warnings().size(), 14);
    EXPECT_FALSE(warnedEntries(on.dialogue).isEmpty());

    Import off;
    // Set before the load, since the search for warnings is part of it.
    off.session->setOptions({.warnings = false});
    off.session->prepareLoad();
    ASSERT_EQ(off.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
    EXPECT_EQ(stored(off.header.key()), QStringLiteral("I|14|0|0"));
    EXPECT_TRUE(off.session->warnings().isEmpty());
    EXPECT_EQ(warnedEntries(off.dialogue), QStringList());
    // Asking for the search outright does not override the option: with warnings off the result
    // stays empty.
    off.session->lookForWarnings();
    EXPECT_TRUE(off.session->warnings().isEmpty());
    // The option is the session's own: the other session still finds them.
    on.session->lookForWarnings();
    EXPECT_EQ(on.session->warnings().size(), 14);
}

TEST_F(ImportSessionTest, ALoadThatLeavesTheLinesUnreadGivesTheNextLoadAndTheWarningsTheSameLines) {
    // The same supplies under another name, loaded after the first file into the same import: each of its
    // lines repeats one the import held before the load, whether or not the first load read them back.
    const QString again = write("de_novo.txt", [&] {
        QFile demo(sample("abast_demo.txt"));
        EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
        return demo.readAll();
    }());
    // The lines of the import each warned as repeating (the import's lines 1 to 14 once each).
    const auto repeated = [](const QHash<qint64, QStringList>& warnings) {
        QList<int> lines;
        const QRegularExpression repetition(QStringLiteral("repetido neste arquivo \\(linha (\\d+)\\)"));
        for (const QStringList& found : warnings)
            for (const QString& warning : found)
                if (const auto match = repetition.match(warning); match.hasMatch())
                    lines << match.captured(1).toInt();
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // Holds 1 to 14, the lines of the first file within the import.
    QList<int> first14(14);
    std::iota(first14.begin(), first14.end(), 1);
    for (const bool linesReadAfterLoad : {true, false}) {
        SCOPED_TRACE(linesReadAfterLoad ? "lines read after a load" : "lines left unread");
        Import import;
        import.session->setOptions({.linesReadAfterLoad = linesReadAfterLoad});
        import.session->prepareLoad();
        ASSERT_EQ(import.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
        // Shows that the option took effect: with it off the data set stays empty after the load,
        // so the next load cannot rely on rows held in memory.
        EXPECT_EQ(import.items.recordCount() > 0, linesReadAfterLoad);
        import.session->prepareLoad();
        ASSERT_EQ(import.session->load(again), ImportSession::LoadOutcome::Imported);
        EXPECT_EQ(stored(import.header.key()), QStringLiteral("I|28|0|0"));
        // Each line of the second file points back at its twin in the first. The numbers stop at
        // 14, so the earlier lines are not reported as repeating the later ones.
        EXPECT_EQ(repeated(import.session->warnings()), first14);
        // Looking again reads every line, also after a load that left them unread.
        import.session->lookForWarnings();
        EXPECT_EQ(repeated(import.session->warnings()), first14);
    }
}

TEST_F(ImportSessionTest, ProcessingAndUndoingAskFirstAndASecondSessionCannotProcessAgain) {
    double key = 0;
    {
        // This import lives only in the inner block; its key is kept so that two fresh sessions
        // can open the same stored import below.
        Import first;
        key = first.header.key();
        first.session->prepareLoad();
        ASSERT_EQ(first.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
    }
    // Both headers are read while the import is still imported, so each session believes it may
    // process.
    Import first(key);
    Import second(key);
    // With no answer scripted the question is declined, and the import stays as it was.
    EXPECT_EQ(first.session->processOrUndo(), ImportSession::ProcessOutcome::Declined);
    EXPECT_EQ(first.dialogue.questions,
              QStringList{QStringLiteral("Deseja Processar os Registros Importados?")});
    EXPECT_EQ(stored(key), QStringLiteral("I|14|0|0"));

    // Both clerks press "Processar"; the first one's processing ends while the second is still asked.
    second.dialogue.answers = {true};
    first.dialogue.answers = {true};
    ImportSession::ProcessOutcome firstOutcome{};
    // Runs while the second session waits for its answer. The first one's processing thus falls
    // after the second has chosen to process and before it acts on the yes, which is the moment a
    // stale state would do harm.
    second.dialogue.whileAsked = [&] { firstOutcome = first.session->processOrUndo(); };
    // The second session has already had its yes, so it must fail on what the database now holds
    // and not on the state it read earlier.
    EXPECT_EQ(second.session->processOrUndo(), ImportSession::ProcessOutcome::Failed);
    EXPECT_EQ(second.dialogue.questions,
              QStringList{QStringLiteral("Deseja Processar os Registros Importados?")});
    EXPECT_EQ(firstOutcome, ImportSession::ProcessOutcome::Done);
    EXPECT_EQ(first.dialogue.entries,
              (QStringList{QStringLiteral("+Iniciando Processo dos Registros Importados"),
                           QStringLiteral("+Registros Processados com Sucesso!")}));
    // The size is asserted first because the next check reads the second entry by its index.
    ASSERT_EQ(second.dialogue.entries.size(), 2);
    // Only the start of the text is compared; what follows is the error itself, whose wording is
    // not part of this test.
    EXPECT_TRUE(second.dialogue.entries[1].startsWith(QStringLiteral("!Falha no Processamento, Erro: ")))
        << second.dialogue.entries[1].toStdString();
    // One set of requisitions, and the import reads processed.
    EXPECT_EQ(stored(key), QStringLiteral("R|14|0|14"));
    // Counts the whole table, not just this import's lines: 14 and not 28, so the failed attempt
    // left no requisitions of its own behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")), QStringLiteral("14"));

    // Undo, as the processed import now offers.
    first.dialogue.answers = {true};
    // The same call now undoes, because the first session's header has moved on to processed; the
    // question asked below tells which way it went.
    EXPECT_EQ(first.session->processOrUndo(), ImportSession::ProcessOutcome::Done);
    EXPECT_EQ(first.dialogue.questions.last(), QStringLiteral("Deseja Cancelar os Registros Processados?"));
    EXPECT_EQ(first.dialogue.entries.last(), QStringLiteral("+Registros Cancelado com Sucesso!"));
    // Undoing keeps the fourteen lines and clears their requisition numbers, and the import ends
    // as cancelled instead of going back to imported.
    EXPECT_EQ(stored(key), QStringLiteral("C|14|0|0"));
}

TEST_F(ImportSessionTest, APendingImportCannotBeProcessedAndACheckAgainTellsWhatChanged) {
    Import import;
    import.session->prepareLoad();
    ASSERT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    import.dialogue.answers = {true};
    // The answer was yes, so this is a failure of the processing itself; a no would have given
    // Declined.
    EXPECT_EQ(import.session->processOrUndo(), ImportSession::ProcessOutcome::Failed);
    EXPECT_TRUE(import.dialogue.entries.last().startsWith(QStringLiteral("!Falha no Processamento, Erro: ")));
    EXPECT_EQ(stored(import.header.key()), QStringLiteral("P|10|9|0"));

    // The data has not changed, so the nine faulty lines fail again and the result is false.
    EXPECT_FALSE(import.session->validateAll());
    // The log begins with the check's own entries, so the failure logged by the processing just
    // before is no longer in it.
    EXPECT_EQ(
        import.dialogue.entries.mid(0, 2),
        (QStringList{QStringLiteral("+"), QStringLiteral("+Iniciando Validação dos Dados Informados.")}));
    EXPECT_TRUE(
        import.dialogue.entries.contains(QStringLiteral("!Possuem Registros que não foram validados!")));
    // The check covers all ten lines of the import, the clean one included, not just the nine that
    // had a message.
    EXPECT_EQ(import.dialogue.total, 10);
    EXPECT_EQ(stored(import.header.key()), QStringLiteral("P|10|9|0"));
}

} // namespace
