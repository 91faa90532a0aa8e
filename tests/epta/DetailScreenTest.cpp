// The detail screen over the demo database: loading the sample supply files, validating, processing and
// undoing, driven through the main screen as a clerk would.
#include "epta/core/EptaStatements.h"
#include "epta/core/SupplyFileReader.h"
#include "epta/screens/ParametrosTab.h"
#include "epta/screens/ProgressLog.h"
#include "epta/screens/TF_IntegracaoEPTA.h"
#include "epta/screens/TF_IntegracaoEPTADetalhe.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "support/LibraryFixture.h"
#include "support/ModalDriver.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using platform::widgets::mrNo;
using platform::widgets::mrYes;
using testsupport::ModalDriver;

namespace {

// The library's fixture on the demo database instead of an empty one.
class DetailScreenTest : public testsupport::LibraryFixture {
protected:
    // The demo database is written and opened before the library is attached to its handle, and
    // the screen comes last because its datasets read through that library. Each test gets its own
    // file in the temporary folder, so counts over whole tables can be exact.
    void SetUp() override {
        dbPath = dir.path(QStringLiteral("demo.db"));
        erpdb::createDatabase(dbPath, erpdb::DataSet::Demo);
        connection = erpdb::openDatabase(dbPath);
        connection.setCompany(1);
        attachLibrary(connection.handle());
        screen = std::make_unique<epta::TF_IntegracaoEPTA>();
        screen->show();
    }

    // The reverse of SetUp: the screen's datasets go while the library is still attached, and the
    // connection under both is closed last.
    void TearDown() override {
        screen.reset();
        LibraryFixture::TearDown();
        connection.close();
    }

    // The samples are looked for in the "epta" folder beside the demo database, inside the test's
    // temporary folder, so a test may add or copy files there without touching shared ones.
    QString sample(const char* name) const {
        return QDir(dir.path(QStringLiteral("epta"))).filePath(QString::fromLatin1(name));
    }
    QString scalar(const QString& sql) { return connection.scalar(sql); }
    // Dereferences the main screen's pointer unchecked, so it is for use while the detail form
    // exists, as it does inside withNewImport.
    epta::TF_IntegracaoEPTADetalhe& detail() { return *screen->F_IntegracaoEPTADetalhe; }
    // An empty log gives a list with one empty string, not an empty list, and a log holding a
    // single line break gives two. Tests that expect two empty strings therefore mean that no text
    // was written.
    QStringList log() { return detail().richProgresso->toPlainText().split(QLatin1Char('\n')); }
    // The log up to a load's closing lines: without the summary that follows them (a blank line, then the
    // lines from "Resumo da importação: ").
    QStringList logBeforeSummary() {
        // Searches from the end, so the summary of the latest load is the one cut. With the lines
        // a, b, blank, "Resumo...", c the match is at index 3 and mid(0, 2) leaves a and b. A log
        // without a summary comes back whole.
        QStringList lines = log();
        for (int i = int(lines.size()) - 1; i > 0; --i)
            if (lines[i].startsWith(QStringLiteral("Resumo da importação: ")) && lines[i - 1].isEmpty())
                return lines.mid(0, i - 1);
        return lines;
    }
    // Reads the main screen's current row, not the database; tests that care about what was stored
    // ask scalar() as well. In these tests a load with no messages ends in I, one with messages or
    // a failure in P, processing gives R and undoing gives C.
    QString state() { return screen->MainTable.fieldByName(QStringLiteral("SITUACAO")).asString(); }

    // Opens a new import in the detail screen, runs `inside` while it is shown, then leaves it.
    void withNewImport(const std::function<void()>& inside) {
        // The driver must exist before the click below, which does not return until the modal
        // screen closes; the driver's function runs while it is open. A failed ASSERT inside
        // `inside` leaves that function alone, so the exit button is still clicked and the test
        // goes on after this call.
        ModalDriver driver(
            [&](QWidget* w) {
                inside();
                boxes.answer(mrNo); // nothing left to save normally; never keep the screen open
                w->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
            },
            QStringLiteral("F_IntegracaoEPTADetalhe"), 60000);
        screen->B_Adiciona->click();
        // Both checks are needed: the first fails if the screen never opened, the second if it
        // stayed open past the sixty seconds allowed.
        EXPECT_TRUE(driver.acted());
        EXPECT_FALSE(driver.timedOut());
    }

    // The answer is queued before the click, because the click asks for the file and runs the
    // whole load before it returns.
    void load(const QString& path) {
        files.answer(path);
        detail().B_Importar->click();
    }

    QString dbPath;
    erpdb::Connection connection;
    std::unique_ptr<epta::TF_IntegracaoEPTA> screen;
    // Lives as long as the test, so it gathers the file requests of all its loads; a test can
    // count them to see whether a click got as far as the dialog.
    platform::widgets::ScriptedFileDialog files;
};

TEST_F(DetailScreenTest, TheCleanSampleIsImportedProcessedAndUndone) {
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        // Fourteen lines and no message: that alone makes the load end as imported, which in turn
        // opens processing and closes validation in the checks that follow.
        EXPECT_EQ(state(), QStringLiteral("I"));
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 14);
        EXPECT_EQ(
            logBeforeSummary().last(),
            QStringLiteral(
                "Arquivo Importado Com Sucesso! Utilize o Botão processar para gerar os dados no sistema!"));
        // The log opens with a blank line, so the first supply's heading is at index 1.
        EXPECT_EQ(log().first(), QString());
        EXPECT_TRUE(log().at(1).startsWith(QStringLiteral("----------- Importando Identificação - ")));
        EXPECT_TRUE(detail().B_Processar->isEnabled());
        EXPECT_EQ(detail().B_Processar->text(), QStringLiteral("&Processar"));
        EXPECT_TRUE(detail().B_Importar->isEnabled());
        EXPECT_FALSE(detail().B_ValidarErros->isEnabled());
        testsupport::saveScreenshot(&detail(), QStringLiteral("F_IntegracaoEPTADetalhe"));

        // The confirmation appears inside the click, so its answer must be waiting beforehand. The
        // same holds for each question in these tests.
        boxes.answer(mrYes);
        detail().B_Processar->click();
        EXPECT_EQ(state(), QStringLiteral("R"));
        EXPECT_EQ(log(), (QStringList{QStringLiteral("Iniciando Processo dos Registros Importados"),
                                      QStringLiteral("Registros Processados com Sucesso!")}));
        // One button serves both directions: after processing it carries the undo caption and
        // stays enabled, while loading is closed until the end.
        EXPECT_EQ(detail().B_Processar->text(), QStringLiteral("&Desfazer"));
        EXPECT_TRUE(detail().B_Processar->isEnabled());
        EXPECT_FALSE(detail().B_Importar->isEnabled());
        // Moves to a known line before looking; a requisition number on it shows that the dataset
        // was read again after the procedure filled it in.
        detail().qryImportacaoItem.first();
        EXPECT_FALSE(detail().qryImportacaoItem.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).isNull());

        boxes.answer(mrYes);
        detail().B_Processar->click();
        EXPECT_EQ(state(), QStringLiteral("C"));
        // A cancelled import keeps the undo caption but not the use of it, so caption and enabled
        // state have to be checked separately.
        EXPECT_EQ(detail().B_Processar->text(), QStringLiteral("&Desfazer"));
        EXPECT_FALSE(detail().B_Processar->isEnabled());
        EXPECT_FALSE(detail().B_Importar->isEnabled());
    });
    // `errors` gathers what reached the error dialog. It is checked once the screen has closed, so
    // trouble during the closing is caught too.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("C"));
    // Undoing removes the requisitions it had created, while the import's own header stays behind,
    // marked C.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT NOME_ARQUIVO || '.' || EXTENSAO_ARQUIVO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("abast_demo.txt"));
    QFile original(sample("abast_demo.txt"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The copy is kept as the text's UTF-8 bytes: its length counts characters once read as text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT length(CAST(ARQUIVO_IMPORTADO AS TEXT)) FROM "
                                    "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\""))
                  .toInt(),
              original.readAll().trimmed().size() + 2);
    // Read back through the layer, the copy is the file's text, accents and all.
    ASSERT_TRUE(original.seek(0));
    QStringDecoder windows1252("Windows-1252");
    // Builds the same shape as the stored copy, without outer blanks and with a single closing
    // line end, so that the later comparison can be exact.
    const QString expected = QString(windows1252(original.readAll())).trimmed() + QStringLiteral("\r\n");
    platform::db::Query copy;
    copy.sql().setLines(epta::EptaStatements::arquivoImportado());
    // The statement that fetches the number has no filter; it relies on this test having created
    // the database's one import.
    copy.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"))
        .setAsFloat(
            scalar(QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\""))
                .toDouble());
    copy.open();
    ASSERT_EQ(copy.recordCount(), 1);
    // Guards the comparison after it: if the sample had no accented letter, text decoded with the
    // wrong character set could still compare equal.
    ASSERT_TRUE(expected.contains(QStringLiteral("CAMINHÃO")));
    EXPECT_EQ(copy.fieldByName(QStringLiteral("ARQUIVO_IMPORTADO")).asString(), expected);
}

TEST_F(DetailScreenTest, TheHeaderIsSavedBeforeTheFilesCopyIsStored) {
    // Each write of the header's own row notes its state and whether the import held a copy then: the header
    // reads 'I' before the copy is stored, and storing the copy leaves the header's row alone.
    connection.exec(QStringLiteral("CREATE TABLE ORDEM (ESTADO TEXT)"));
    connection.exec(QStringLiteral(
        "CREATE TRIGGER ORDEM_CABECALHO AFTER UPDATE ON ERPDB_IMPORTACAO_DADOS_EPTA BEGIN INSERT INTO ORDEM "
        "SELECT NEW.SITUACAO || (SELECT COUNT(*) FROM ERPDB_IMPORTACAO_DADOS_EPTA_ARQUIVO A "
        "WHERE A.ID_IMPORTACAO_DADOS_EPTA = NEW.ID_IMPORTACAO_DADOS_EPTA); END"));
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        EXPECT_EQ(state(), QStringLiteral("I"));
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // A single entry proves two things at once: the header was written before the copy, and
    // storing the copy caused no second write, which would have added another entry after a comma.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ESTADO, ',') FROM ORDEM")), QStringLiteral("I0"));
    // The order checked above would also hold if the copy were never stored, so this asks for the
    // finished state: imported, with a copy.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO || '|' || (ARQUIVO_IMPORTADO IS NOT NULL) FROM "
                                    "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("I|1"));
}

TEST_F(DetailScreenTest, ALoadWhoseCopyCannotBeKeptFailsWithItsReason) {
    withNewImport([&] {
        // A file where the temporary folder should be: nothing can be made inside it.
        QFile notAFolder(dir.path(QStringLiteral("nao-e-pasta")));
        ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
        // Closed at once; it only has to exist as a plain file, so that creating anything beneath
        // its path fails.
        notAFolder.close();
        // Points the temporary folder at that file for the rest of this function, which covers the
        // load and its messages. It is set after the sample and database paths were chosen, so
        // those are not affected.
        const testsupport::ScopedEnv tmp("TMPDIR", notAFolder.fileName().toUtf8());
        load(sample("abast_demo.txt"));
        EXPECT_EQ(state(), QStringLiteral("P"));
        EXPECT_EQ(logBeforeSummary().last(),
                  QStringLiteral("Não foi possível criar a cópia do arquivo na pasta temporária \"%1\".")
                      .arg(QDir::toNativeSeparators(notAFolder.fileName())));
        // The copy is made before any line is stored, so its failure leaves no lines behind, and
        // not some of them.
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 0);
    });
    // The header is still saved, without a copy. Name and extension are kept in separate columns,
    // which is why the name is compared without ".txt".
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                                    "WHERE ARQUIVO_IMPORTADO IS NULL AND NOME_ARQUIVO = 'abast_demo'")),
              QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DetailScreenTest, ErrorsAreStoredOnTheirLinesAndAPassClearsThem) {
    withNewImport([&] {
        load(sample("abast_erros.txt"));
        EXPECT_EQ(state(), QStringLiteral("P"));
        // Lines with messages are stored like the others; they hold the import at P and close
        // processing, but none is left out.
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 10);
        EXPECT_TRUE(detail().B_ValidarErros->isEnabled());
        EXPECT_FALSE(detail().B_Processar->isEnabled());
        detail().qryImportacaoItem.first();
        EXPECT_TRUE(detail().qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO")).isNull());
        detail().qryImportacaoItem.next();
        EXPECT_EQ(detail().qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO")).asString(),
                  QStringLiteral("- ATENÇÃO! Abastecimento importado não pertence a Empresa Selecionada!"));
        detail().qryImportacaoItem.last();
        // Messages on one line are separated by a carriage return, so two of them mean three
        // messages.
        EXPECT_EQ(detail()
                      .qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO"))
                      .asString()
                      .count(QLatin1Char('\r')),
                  2);

        // With the movement type gone every line fails the same way; the pass says so in red.
        connection.exec(
            QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CODIGO_TIPO_MOVIMENTACAO_REQ = NULL"));
        // The parameter was changed behind the screen's back, through the test's own connection;
        // reopening the query is what brings the new value to the validation.
        screen->tabParametros->qryParametros.close();
        screen->tabParametros->qryParametros.open();
        detail().B_ValidarErros->click();
        EXPECT_EQ(log().last(), QStringLiteral("Possuem Registros que não foram validados!"));
        detail().qryImportacaoItem.first();
        // The new complaint is looked for at the end, because a line's other messages are written
        // ahead of it and may remain.
        EXPECT_TRUE(detail()
                        .qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO"))
                        .asString()
                        .endsWith(QStringLiteral(
                            "- Tipo Movimentação não informado na Aba Parâmetros da Tela Principal.")));

        // Only the clean line left and the movement type back: the pass clears every message.
        connection.exec(QStringLiteral(
            "DELETE FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM <> "
            "(SELECT MIN(ID_IMPORTACAO_DADOS_EPTA_ITEM) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\")"));
        connection.exec(
            QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CODIGO_TIPO_MOVIMENTACAO_REQ = "
                           "(SELECT MIN(CODIGO_TIPO_MOVIMENTACAO) FROM \"VELDA_MAT.TIPO_MOVIMENTACAO\")"));
        // Reopened a second time for the same reason: without it the pass would still see the
        // missing movement type.
        screen->tabParametros->qryParametros.close();
        screen->tabParametros->qryParametros.open();
        detail().B_ValidarErros->click();
        EXPECT_EQ(log().last(), QStringLiteral("Dados Validados com Sucesso!"));
        // The pass alone lifts the import from P to I, with no new load, and closes its own button
        // because nothing is left to correct.
        EXPECT_EQ(state(), QStringLiteral("I"));
        EXPECT_FALSE(detail().B_ValidarErros->isEnabled());
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The file's widest number fields hold more digits than a double keeps: a 17-digit totalizer and a 19-digit
// attendant are stored digit for digit, shown so, and stay so when every line is checked and written again;
// a totalizer the database cannot keep exactly stops the load with the column's precision message.
TEST_F(DetailScreenTest, LongNumbersAreStoredDigitForDigitOrRefusedNeverRounded) {
    QFile clean(sample("abast_demo.txt"));
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    // Cuts off the line end so that positions count within the supply alone; the check of 202
    // characters makes sure the offsets used below fall on the right fields.
    const QByteArray first = clean.readLine().chopped(2);
    ASSERT_EQ(first.size(), 202);
    const auto withFields = [&first](const char* attendant, const char* totalizer) {
        QByteArray line = first;
        // Replaces 19 characters at offset 98 and 20 at offset 182, the last of which ends the
        // line at 202. Both texts must have exactly those lengths: a shorter or longer attendant
        // would move the fields behind it.
        line.replace(98, 19, attendant).replace(182, 20, totalizer);
        return line + "\r\n";
    };
    // Returns the full path. The file is closed when the function ends, so its content is on disk
    // before the load opens it.
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile file(dir.path(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString longNumbers =
        write("longos.txt", withFields("0000000000000000102", "   12345678901234567") +
                                withFields("1234567890123456789", "00012345678901234567"));
    const QString fraction = write("fracao.txt", withFields("0000000000000000102", "12345678901234567,50"));
    // The inner query sorts by key before the lines are joined, so the result follows the order in
    // which they were stored.
    const QString storedSql = QStringLiteral(
        "SELECT group_concat(CODIGO_FRENTISTA || ' ' || ENCERRANTE_BOMBA, ' | ') FROM (SELECT * FROM "
        "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM)");
    // Padding goes, digits stay: both the blanks and the zeros in front of 12345678901234567
    // disappear, and the attendant 0000000000000000102 becomes 102.
    const QString kept = QStringLiteral("102 12345678901234567 | 1234567890123456789 12345678901234567");
    withNewImport([&] {
        load(longNumbers);
        // The comparison is between texts made by the database, so no conversion to a
        // floating-point number in the test can hide a changed digit.
        EXPECT_EQ(scalar(storedSql), kept);
        EXPECT_TRUE(log().contains(QStringLiteral("- Atenção! Frentista informado no arquivo "
                                                  "(1234567890123456789) não cadastrado como Funcionário.")))
            << log().join(QLatin1Char('\n')).toStdString();
        detail().qryImportacaoItem.first();
        EXPECT_EQ(detail().qryImportacaoItem.fieldByName(QStringLiteral("ENCERRANTE_BOMBA")).asString(),
                  QStringLiteral("12345678901234567"));

        detail().B_ValidarErros->click(); // every line is posted again through the modify statement
        // Checks the second way a value reaches the table: values read into the dataset and
        // written back by the pass must survive the round trip as well.
        EXPECT_EQ(scalar(storedSql), kept);

        // 12345678901234567,50 has 17 digits before the comma and two after it, so it would fit
        // NUMBER(20,3) by size; it is refused because it could not be kept exactly.
        load(fraction);
        EXPECT_EQ(state(), QStringLiteral("P"));
        EXPECT_EQ(
            logBeforeSummary().last(),
            QStringLiteral("Valor com mais dígitos do que o banco de dados guarda sem alterá-los na coluna "
                           "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM.ENCERRANTE_BOMBA (NUMBER(20,3))."));
        EXPECT_EQ(scalar(storedSql), kept) << "the refused line is not stored";
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The file dialog's answer, given once `hook` has run: the moment a load has saved its header and not yet
// read a line. Installed while it lives.
class AnswerAfter : public platform::widgets::FileDialog {
public:
    // Replaces `previous` as the dialog in use and holds it by reference to put it back later, so
    // `previous` has to live longer than this object.
    AnswerAfter(platform::widgets::FileDialog& previous, QString path, std::function<void()> hook)
        : m_previous(previous), m_path(std::move(path)), m_hook(std::move(hook)) {
        install(this);
    }
    ~AnswerAfter() override { install(&m_previous); }
    // The order is the point of the class: the hook changes the database while the load is waiting
    // for a file name, and only then does the load get one. The dialog's parent, title, folder and
    // filter are ignored.
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        m_hook();
        return m_path;
    }

private:
    platform::widgets::FileDialog& m_previous;
    QString m_path;
    std::function<void()> m_hook;
};

// The engine's own failures while a load stores its lines (a full disk, a key another writer took) reach the
// clerk's log in the database's Portuguese wording, with the engine's text kept after it.
TEST_F(DetailScreenTest, EngineFailuresInTheLogAreWordedAndKeepTheirTechnicalText) {
    // Lines enough to need new pages of the database.
    QFile file(dir.path(QStringLiteral("abast300.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The amount matters for the full disk: a few lines might still fit into pages the database
    // already has, and then nothing would fail.
    file.write(erpdb::generateSupplyFile(300, 1, 3));
    file.close();
    struct Case {
        const char* name;
        // `before` brings the failure about and `after` lifts it again. Where the condition would
        // go on blocking writes, as the page limit does, `after` has to undo it.
        std::function<void()> before; // once the import's header is saved
        std::function<void()> after;
        const char* raw;
    };
    const Case cases[] = {
        {"full disk",
         [&] {
             // Sets the limit to the pages in use at this moment. With 120 pages in the file the
             // limit becomes 120, and the first insert that needs page 121 fails with SQLite's own
             // message.
             connection.exec(QStringLiteral("PRAGMA max_page_count = %1")
                                 .arg(scalar(QStringLiteral("SELECT page_count FROM pragma_page_count"))));
         },
         [&] { connection.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")); },
         "database or disk is full"},
        {"key taken",
         [&] {
             // Another writer stores a line under the key the sequence hands out next.
             const QString next =
                 scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM') + 1"));
             // Asking for the next value uses it up: if the sequence answers 41, the load will be
             // given 42, and 42 is the key stored here. The line belongs to a separate import,
             // 900, so it does not mix with the lines of the one being loaded.
             connection.exec(
                 QStringLiteral(
                     "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                     "(ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, DATA_IMPORTACAO, SITUACAO) "
                     "VALUES (900, 1, 2460000, 'P'); INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                     "(ID_IMPORTACAO_DADOS_EPTA_ITEM, ID_IMPORTACAO_DADOS_EPTA) "
                     "VALUES (%1, 900)")
                     .arg(next));
         },
         [] {},
         "UNIQUE constraint failed: VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM.ID_IMPORTACAO_DADOS_EPTA_ITEM"},
    };
    for (const Case& c : cases) {
        withNewImport([&] {
            {
                // Lives in a block of its own, so the scripted dialog is back in place before the
                // condition is lifted.
                const AnswerAfter answer(files, file.fileName(), c.before);
                detail().B_Importar->click();
            }
            // Runs before the wording is asked for and before the screen saves its header on
            // closing, both of which use the same database.
            c.after();
            const QString raw = QString::fromUtf8(c.raw);
            // The engine's text becomes an SQL literal, so quotes in it are doubled. The expected
            // wording comes from the database's own routine and not from a copy of it in the test.
            const QString worded = scalar(QStringLiteral("SELECT \"VELDA.PKG_ERRO.MENSAGEM_ERRO\"('%1')")
                                              .arg(QString(raw).replace('\'', "''")));
            // If the routine gave the text back unchanged, the next check could pass with no
            // wording applied at all.
            ASSERT_NE(worded, raw) << c.name << ": the database words it";
            EXPECT_EQ(logBeforeSummary().last(), worded + QStringLiteral(" (Mensagem técnica: %1)").arg(raw))
                << c.name << "\n"
                << log().join(QLatin1Char('\n')).toStdString();
        });
        errors.clear(); // the closing save of the header may fail for the same reason
    }
}

TEST_F(DetailScreenTest, AnImportOfManyPagesIsShownWholeAndCheckedAgainWhileOnlyAFewPagesAreHeld) {
    // More lines than the item dataset holds at a time: four pages of two hundred, and the current one.
    constexpr int kLines = 1000;
    // Four pages of 200 and the current record make 801, fewer than the 1,000 lines loaded, so a
    // dataset that kept them all would fail.
    constexpr int kMostHeld = 4 * 200 + 1;
    QFile file(dir.path(QStringLiteral("abast_longo.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(erpdb::generateSupplyFile(kLines, 1, 5));
    file.close();
    withNewImport([&] {
        load(file.fileName());
        ASSERT_EQ(state(), QStringLiteral("I"));
        platform::db::Query& items = detail().qryImportacaoItem;
        // The full count is reported although most lines are not in memory; the grid takes its
        // number of rows from it.
        EXPECT_EQ(items.recordCount(), kLines);
        EXPECT_EQ(detail().grdDetalhe->model()->rowCount(), kLines);
        // The generator numbers the receipts from 100000, one a line.
        const int receipt = items.fieldByName(QStringLiteral("NUMERO_CUPOM")).index();
        // Jumps about on purpose: both ends, the middle, and rows near the page edges, where 799
        // closes the fourth page and 800 opens the fifth. Row 537 must show receipt 100537, so a
        // page fetched from the wrong place shows up at once.
        for (const int row : {kLines - 1, 0, 537, kLines - 2, 201, 5, 799, 800})
            EXPECT_EQ(items.valueAt(row, receipt).toDouble(), 100000.0 + row) << row;
        // Checked after the jumps, since each of them may fetch another page and an older one has
        // to be let go.
        EXPECT_LE(items.heldRecordCount(), kMostHeld);

        // A pass goes through every line, reading each one again as it stands, and writes each one back.
        connection.exec(
            QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET MENSAGEM_ERRO = 'antiga'"));
        // Calls the handler directly, because after a load without messages the button is disabled
        // and a click on it would do nothing.
        detail().B_ValidarErrosClick(detail().B_ValidarErros);
        EXPECT_EQ(log().last(), QStringLiteral("Dados Validados com Sucesso!"));
        // Each line was given the old text beforehand, so a count of 0 means that none was passed
        // over, including those outside the pages held.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                        "WHERE MENSAGEM_ERRO IS NOT NULL")),
                  QStringLiteral("0"));
        EXPECT_EQ(items.recordCount(), kLines);
        EXPECT_LE(items.heldRecordCount(), kMostHeld);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DetailScreenTest, ReloadingTheSameFileAsksFirst) {
    withNewImport([&] {
        load(sample("abast_erros.txt"));
        ASSERT_EQ(state(), QStringLiteral("P"));
        // Forgets the boxes of the first load, so the list compared below holds the overwrite
        // question alone.
        boxes.clear();
        boxes.answer(mrNo);
        load(sample("abast_erros.txt"));
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral(
                      "Atenção! Arquivo já importado! Desejá realmente sobrepor as informações?")});
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 10) << "declined: nothing changes";
        // Two empty strings stand for a single line break: a declined load still starts the log
        // afresh but writes no text to it.
        EXPECT_EQ(log(), (QStringList{QString(), QString()}));
        boxes.answer(mrYes);
        load(sample("abast_erros.txt"));
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 10) << "replaced, not added";
        load(sample("abast_demo.txt")); // another name: added to what is there
        // 10 + 14: the overwrite question depends on the file name, and under another name the
        // lines join those already there.
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 24);
        EXPECT_EQ(state(), QStringLiteral("I")) << "only the lines of this load decide";
        // Unlike after a clean load alone, validation stays open at state I, since the ten older
        // lines still hold their messages.
        EXPECT_TRUE(detail().B_ValidarErros->isEnabled());
    });
}

TEST_F(DetailScreenTest, AFileThatStopsTheLoadKeepsWhatWasStored) {
    withNewImport([&] {
        // Four supplies go in (the 98-character one with its attendant message); the empty line between
        // supplies stops the load at its date, a lone blank, and the last supply is never read.
        load(sample("abast_limites.txt"));
        EXPECT_EQ(state(), QStringLiteral("P"));
        // The expected reason names the field and quotes the text found there, the single blank
        // left of the empty line.
        EXPECT_EQ(logBeforeSummary().last(),
                  QStringLiteral("\" \" não é uma data e hora válida (campo DATA_ABASTECIMENTO)."));
        // Kept for the check after the empty file, which must leave this number as it is.
        const int stored = detail().qryImportacaoItem.recordCount();
        EXPECT_EQ(stored, 4);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")),
                  QStringLiteral("4"));
        // An empty file has no lines: imported, nothing added, an empty stored copy.
        QFile empty(dir.path(QStringLiteral("vazio.txt")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        // Blanks and line ends only, which trimming reduces to nothing, though the file itself is
        // not zero bytes long.
        empty.write(" \r\n \r\n");
        empty.close();
        load(empty.fileName());
        EXPECT_EQ(state(), QStringLiteral("I"));
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), stored);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DetailScreenTest, ReloadingOutsidePendingIsRefusedAndCaseCounts) {
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        ASSERT_EQ(state(), QStringLiteral("I"));
        boxes.clear();
        // Yes, on purpose: with No the load would end at the question, and the refusal that
        // follows it would not be reached.
        boxes.answer(mrYes);
        load(sample("abast_demo.txt"));
        // The order of the two texts counts: the question about the name comes first, and the
        // state is looked at only once the clerk has agreed.
        EXPECT_EQ(
            boxes.texts(),
            (QStringList{
                QStringLiteral("Atenção! Arquivo já importado! Desejá realmente sobrepor as informações?"),
                QStringLiteral("Atenção! Não é pemitido alteração dos dados, pois os mesmos não estão "
                               "pendentes!")}));
        EXPECT_EQ(state(), QStringLiteral("I")) << "refused: nothing changes";
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 14);
        // Another case is another name: no question, the lines are added.
        QFile::copy(sample("abast_demo.txt"), dir.path(QStringLiteral("ABAST_DEMO.txt")));
        boxes.clear();
        load(dir.path(QStringLiteral("ABAST_DEMO.txt")));
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 28);
    });
}

TEST_F(DetailScreenTest, AProcedureErrorIsLoggedInRedAndTheStateStays) {
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        ASSERT_EQ(state(), QStringLiteral("I"));
        // The movement type goes after the load: the server refuses to process.
        connection.exec(
            QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CODIGO_TIPO_MOVIMENTACAO_REQ = NULL"));
        // No is tried first, while the load's log is still there, to show that asking alone
        // neither clears the log nor runs the procedure.
        boxes.answer(mrNo);
        detail().B_Processar->click();
        EXPECT_TRUE(logBeforeSummary().last().startsWith(QStringLiteral("Arquivo Importado")))
            << "No keeps the log";
        boxes.answer(mrYes);
        detail().B_Processar->click();
        // After Yes the log begins anew, so the opening line is the first one and the failure the
        // last.
        EXPECT_EQ(log().first(), QStringLiteral("Iniciando Processo dos Registros Importados"));
        EXPECT_TRUE(log().last().startsWith(QStringLiteral("Falha no Processamento, Erro: ")))
            << log().last().toStdString();
        // State, button and caption are as before the attempt, so the clerk can mend the parameter
        // and process again.
        EXPECT_EQ(state(), QStringLiteral("I"));
        EXPECT_TRUE(detail().B_Processar->isEnabled());
        EXPECT_EQ(detail().B_Processar->text(), QStringLiteral("&Processar"));
    });
    EXPECT_TRUE(errors.isEmpty()) << "the failure goes to the log, not to the error dialog";
    // Zero rather than some: the refusal leaves no requisitions of an import that still reads as
    // unprocessed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")), QStringLiteral("0"));
}

TEST_F(DetailScreenTest, AnImportWhoseLinesCarryRequisitionsIsOfferedForUndoWhateverItsState) {
    // The requisitions were committed but the header still reads 'I' (the program stopped before the screen
    // saved it, on a database whose procedure left the header alone): the import must not be stuck.
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        ASSERT_EQ(state(), QStringLiteral("I"));
        const QString id =
            screen->MainTable.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asString();
        connection.exec(
            QStringLiteral("SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO\"(%1)")
                .arg(id));
        connection.exec(QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" SET SITUACAO = 'I'"));
        // Runs the form's opening code again on the open screen, which is how it comes to see the
        // requisitions made meanwhile.
        detail().FormShow(nullptr);
        EXPECT_EQ(detail().B_Processar->text(), QStringLiteral("&Desfazer"));
        EXPECT_TRUE(detail().B_Processar->isEnabled());
        EXPECT_FALSE(detail().B_Importar->isEnabled());

        boxes.clear();
        boxes.answer(mrYes);
        detail().B_Processar->click();
        // The question must match the action: this is the one for cancelling, although the
        // header's state alone would have led to processing.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Deseja Cancelar os Registros Processados?")});
        EXPECT_EQ(log().last(), QStringLiteral("Registros Cancelado com Sucesso!"));
        EXPECT_EQ(state(), QStringLiteral("C"));
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("C"));
}

TEST_F(DetailScreenTest, PlatesAreComparedWithoutBlanksOnBothSides) {
    // The demo's plate parameter for ABC1234 is written with a blank ("ABC 1234"); a file line with the
    // blank and one without both find it.
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        detail().qryImportacaoItem.first();
        // Changes the stored line through the dataset, as the validation works on its current
        // record; the record must be posted before it is checked.
        detail().qryImportacaoItem.edit();
        detail()
            .qryImportacaoItem.fieldByName(QStringLiteral("IDENTIFICACAO_VEICULO"))
            .setAsString(QStringLiteral("ABC 123"));
        detail().qryImportacaoItem.post();
        // Answers whether the current line passes and also writes its messages into that line,
        // which is why the field can be read straight afterwards.
        EXPECT_FALSE(detail().validarRegistro());
        EXPECT_TRUE(detail()
                        .qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO"))
                        .asString()
                        .startsWith(QStringLiteral("- A Placa <ABC123> e Material <")))
            << "the plate in the message is the one without blanks";
        detail().qryImportacaoItem.edit();
        detail()
            .qryImportacaoItem.fieldByName(QStringLiteral("IDENTIFICACAO_VEICULO"))
            .setAsString(QStringLiteral("ABC1234"));
        detail().qryImportacaoItem.post();
        // The plate now matches "ABC 1234" once the blanks are gone from both, and the pass clears
        // the message left by the failed check.
        EXPECT_TRUE(detail().validarRegistro());
        EXPECT_TRUE(detail().qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO")).isNull());
    });
}

TEST_F(DetailScreenTest, NoSecondActionStartsWhileOneRuns) {
    withNewImport([&] {
        // While the load logs its lines the screen takes clicks: they must neither start a second action nor
        // close the screen.
        int tries = 0;
        QTimer poke;
        // Fires while the load lets events through. Outside a running action it returns at once,
        // so the clicks cannot start a load of their own before or after the one under test.
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!detail().isBusy())
                return;
            ++tries;
            // Enabled by force, so that the refusal comes from the check for a running action and
            // not from a button that happens to be grey.
            detail().B_ValidarErros->setEnabled(true);
            detail().B_ValidarErros->click();
            detail().B_Importar->click();
            detail().close();
        });
        poke.start(1);
        load(sample("abast_erros.txt"));
        poke.stop();
        // Without at least one attempt the checks after it would pass without having tested
        // anything.
        EXPECT_GT(tries, 0) << "the load should have let the clicks through";
        EXPECT_TRUE(detail().isVisible());
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 10) << "one load, not two";
        // The repeated clicks on the import button were turned away before the dialog: one
        // request, from the load itself.
        EXPECT_EQ(files.requests().size(), 1);
    });
}

TEST_F(DetailScreenTest, BadFilesEndInAClearMessageWithNothingLost) {
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    QFile clean(sample("abast_demo.txt"));
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    const QByteArray cleanBytes = clean.readAll();
    // A fixed formula instead of random bytes, so each run gives the same message. It starts 13,
    // 252 and, as 7919 is odd, goes through all 256 byte values before repeating.
    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 256);
    // Read byte by byte, junk and UTF-16 without a mark fail at the odometer; its ten characters include
    // control characters, which the comparison leaves out.
    const auto odometerOf = [](const QByteArray& bytes) {
        return epta::SupplyFileReader::slice(
            epta::SupplyFileReader::decode(bytes, "Windows-1252").lines.first(), 12, 10);
    };
    // Drops characters below 0x20. It is applied to both sides of the comparison, since the log
    // may alter such characters when it shows them.
    const auto printable = [](QString text) {
        text.removeIf([](QChar c) { return c.unicode() < 0x20; });
        return text;
    };
    const QString notANumber = QStringLiteral("\"%1\" não é um valor numérico válido (campo HODOMETRO).");
    // Each byte becomes one character and then two bytes, with no byte order mark in front, so
    // nothing in the file announces its encoding.
    const QByteArray unmarked = utf16(QString::fromLatin1(cleanBytes));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;  // the last line of the log
        QString refusal; // the error dialog's text, for a file refused before any of it is read into lines
    } cases[] = {
        {"junk.bin", junk, notANumber.arg(odometerOf(junk)), QString()},
        {"utf16.txt", unmarked, notANumber.arg(odometerOf(unmarked)), QString()},
        {"longlines.txt", QByteArray(100000, '7') + "\r\n" + QByteArray(100000, 'x'),
         QStringLiteral("\"7777777777 77777777\" não é uma data e hora válida (campo DATA_ABASTECIMENTO)."),
         QString()},
        // A line of 50 MB is no supply line: the file is refused as a whole, and no line of it is held.
        {"big.txt", QByteArray(50 * 1024 * 1024, 'A'), QString(),
         QStringLiteral(
             "O arquivo \"big.txt\" não foi importado: a linha 1 tem mais de 100.000 caracteres, e "
             "uma linha de abastecimento do EPTA tem 202.")},
    };
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        ASSERT_EQ(detail().qryImportacaoItem.recordCount(), 14);
        for (const Case& c : cases) {
            QFile f(dir.path(QString::fromLatin1(c.name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            f.close();
            // Cleared for each case, so that a refusal shown for one file cannot be taken for that
            // of the next.
            errors.clear();
            load(f.fileName());
            // Holds for the file refused as a whole too: each attempt moves the import to P even
            // when it stores nothing.
            EXPECT_EQ(state(), QStringLiteral("P")) << c.name;
            EXPECT_EQ(printable(logBeforeSummary().last()), printable(c.reason))
                << c.name << ": the reason is the last line of the log";
            // A file with a fault in a line is explained in the log and one refused as a whole in
            // the dialog, so each case expects text in one place and none in the other.
            EXPECT_EQ(errors, c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal}) << c.name;
            EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 14)
                << c.name << ": the lines loaded before stay";
        }
    });
}

TEST_F(DetailScreenTest, AFileThatCannotBeReadFailsTheLoadAndKeepsTheStoredCopy) {
    withNewImport([&] {
        load(sample("abast_erros.txt"));
        ASSERT_EQ(state(), QStringLiteral("P"));
        // Taken before the failed load, to be compared in full afterwards; checking merely that
        // some copy exists would not notice a replaced one.
        const QString storedBefore =
            scalar(QStringLiteral("SELECT ARQUIVO_IMPORTADO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\""));
        ASSERT_FALSE(storedBefore.isEmpty());
        // A folder where the file should be: it exists, but it cannot be read as one.
        ASSERT_TRUE(QDir().mkpath(dir.path(QStringLiteral("travado.txt"))));
        // The load gets past the choice of the file and fails on reading it, a step later than a
        // missing file would.
        load(dir.path(QStringLiteral("travado.txt")));
        EXPECT_EQ(errors, QStringList{QStringLiteral("Não foi possível ler o arquivo \"travado.txt\".")});
        EXPECT_EQ(state(), QStringLiteral("P"));
        // The reason went to the error dialog, so the log holds only its opening line break.
        EXPECT_EQ(log(), (QStringList{QString(), QString()}));
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 10);
        // Name, extension and state still belong to the earlier file. Had the new name been saved,
        // the header would describe a file whose lines are not there.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT NOME_ARQUIVO || '.' || EXTENSAO_ARQUIVO || '|' || SITUACAO FROM "
                                  "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
            QStringLiteral("abast_erros.txt|P"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ARQUIVO_IMPORTADO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
                  storedBefore);
    });
}

TEST_F(DetailScreenTest, AnOverwriteWhoseOldLinesCannotBeDeletedAddsTheNewOnesAndFails) {
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        ASSERT_EQ(detail().qryImportacaoItem.recordCount(), 14);
        // Still pending, so the overwrite is allowed; the database then refuses to delete the old lines.
        connection.exec(QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" SET SITUACAO = 'P'"));
        // The database and the row on the screen are changed alike, because the screen decides by
        // its own row and the database keeps its own state.
        screen->MainTable.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("P"));
        // Aborts the deletion of any line with a text of its own, which the log is expected to
        // repeat.
        connection.exec(QStringLiteral(
            "CREATE TRIGGER FALHA_APAGAR BEFORE DELETE ON \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
            "BEGIN SELECT RAISE(ABORT, 'falha simulada ao apagar'); END"));
        boxes.answer(mrYes);
        load(sample("abast_demo.txt"));
        EXPECT_EQ(state(), QStringLiteral("P"));
        // 14 old lines that could not be deleted and 14 new ones; the failed deletion does not
        // stop the load but holds it at P.
        EXPECT_EQ(detail().qryImportacaoItem.recordCount(), 28);
        // The red closing lines say why, with the database's own words; then the count of warnings: every
        // new line repeats an old one.
        EXPECT_EQ(
            logBeforeSummary().mid(logBeforeSummary().size() - 3),
            (QStringList{QString(),
                         QStringLiteral("Não foi possível excluir os itens já importados: falha simulada "
                                        "ao apagar"),
                         QStringLiteral("Abastecimentos com avisos: 14 (não impedem o processamento).")}));
        // The same total in the table, so the screen is not just showing lines it failed to store
        // or still remembers.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")),
                  QStringLiteral("28"));
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DetailScreenTest, AnUndoTheServerRefusesIsLoggedAndTheImportStaysProcessed) {
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        boxes.answer(mrYes);
        detail().B_Processar->click();
        ASSERT_EQ(state(), QStringLiteral("R"));
        // Set up after the processing, so the requisitions exist and it is their removal alone
        // that fails.
        connection.exec(
            QStringLiteral("CREATE TRIGGER FALHA_DESFAZER BEFORE DELETE ON \"VELDA_MAT.REQUISICAO\" "
                           "BEGIN SELECT RAISE(ABORT, 'falha simulada ao excluir'); END"));
        boxes.answer(mrYes);
        detail().B_Processar->click();
        // Exactly two lines, so that first and last below are different lines with nothing between
        // them.
        ASSERT_EQ(log().size(), 2);
        EXPECT_EQ(log().first(), QStringLiteral("Iniciando Cancelamento dos registros processados"));
        // The database's words come last, behind two introductions: one from the screen, naming
        // the action, and one for the failed command.
        EXPECT_EQ(log().last(), QStringLiteral("Falha no Cancelamento, Erro: Falha ao executar o comando no "
                                               "banco de dados: falha simulada ao "
                                               "excluir"));
        // The state stays R with undo still offered, so the clerk can try again when the cause is
        // gone.
        EXPECT_EQ(state(), QStringLiteral("R"));
        EXPECT_EQ(detail().B_Processar->text(), QStringLiteral("&Desfazer"));
        EXPECT_TRUE(detail().B_Processar->isEnabled());
    });
    EXPECT_TRUE(errors.isEmpty()) << "the failure goes to the log, not to the error dialog";
    // All 14 remain: a refusal on one requisition leaves none of the others removed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")), QStringLiteral("14"));
}

TEST_F(DetailScreenTest, AfterProcessingTheScreenWritesNothingOverTheHeaderTheProcedureCommitted) {
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        ASSERT_EQ(state(), QStringLiteral("I"));
        // The procedure moves the header to 'R' itself; from then on any write of the header fails, so a save
        // of it by the screen would show in the log.
        connection.exec(
            QStringLiteral("CREATE TRIGGER FALHA_CABECALHO BEFORE UPDATE ON ERPDB_IMPORTACAO_DADOS_EPTA "
                           "WHEN OLD.SITUACAO = 'R' "
                           "BEGIN SELECT RAISE(ABORT, 'falha simulada no cabeçalho'); END"));
        boxes.answer(mrYes);
        detail().B_Processar->click();
        EXPECT_EQ(log(), (QStringList{QStringLiteral("Iniciando Processo dos Registros Importados"),
                                      QStringLiteral("Registros Processados com Sucesso!")}));
        EXPECT_EQ(state(), QStringLiteral("R"));
        // The value shown could read R because the screen had set it itself. The old value is the
        // one read from the database, so the pair tells a fresh read from a pending change.
        EXPECT_EQ(screen->MainTable.fieldByName(QStringLiteral("SITUACAO")).oldValue().toString(),
                  QStringLiteral("R"))
            << "the state read is the row's own, not a change waiting to be saved";
        // A pending change would be saved later, on leaving the screen, and would then run into
        // the trigger; so its absence is checked here as well as in the log.
        EXPECT_FALSE(screen->MainTable.updatesPending());
        EXPECT_TRUE(screen->MainTable.isEditing()) << "the detail form keeps its row in edit";
        EXPECT_EQ(detail().B_Processar->text(), QStringLiteral("&Desfazer"));
        EXPECT_TRUE(detail().B_Processar->isEnabled());
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("R"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")), QStringLiteral("14"))
        << "the server's work is committed";
}

TEST_F(DetailScreenTest, AnUndoByAnotherClerkRightAfterTheProcessingIsWhatTheScreenShowsAndKeeps) {
    // Another clerk's connection to the same database.
    erpdb::Connection other = erpdb::openDatabase(dbPath);
    other.setCompany(1);
    // As soon as the screen's processing has returned, before the screen runs anything else, the other clerk
    // undoes the import with the ERP's own routine.
    bool processing = false;
    // Keeps the undo to a single run, however many statements the screen traces after the
    // processing.
    bool undone = false;
    double key = 0;
    // Passes each statement on to the fixture's log and then watches it. The processing statement
    // only sets `processing`, as the test for it comes last; the undo runs when the following
    // statement is traced. The log is named in full because this fixture's own log() hides it.
    module->Database1.setTraceHandler([&, logged = testsupport::LibraryFixture::log.handler()](
                                          const QString& sql, const platform::db::ParamList& params) {
        logged(sql, params);
        if (processing && !undone) {
            // Set before the undo is run, so the handler would not start it again if it were
            // entered once more.
            undone = true;
            other.scalar(
                QStringLiteral("SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO\"(%1)")
                    .arg(key));
        }
        if (sql.contains(QLatin1String("PROCESSAR_IMPORTACAO"), Qt::CaseInsensitive))
            processing = true;
    });
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        ASSERT_EQ(state(), QStringLiteral("I"));
        // The handler holds `key` by reference, so the number may be filled in here, after the
        // load has created the import and before processing needs it.
        key = screen->MainTable.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat();
        boxes.answer(mrYes);
        detail().B_Processar->click();
        // If no statement followed the processing, the other clerk never acted and the remaining
        // checks would mean nothing; the traced statements are printed to show why.
        ASSERT_TRUE(undone) << testsupport::LibraryFixture::log.sqls().join(QLatin1Char('\n')).toStdString();
        // The log still reports success, rightly so: this processing did succeed, and the undo
        // came after it.
        EXPECT_EQ(log(), (QStringList{QStringLiteral("Iniciando Processo dos Registros Importados"),
                                      QStringLiteral("Registros Processados com Sucesso!")}));
        EXPECT_EQ(state(), QStringLiteral("C")) << "the screen shows the state the database holds";
        EXPECT_FALSE(detail().B_Processar->isEnabled());
        EXPECT_FALSE(detail().B_Importar->isEnabled());
    });
    // The trace goes back to the fixture's alone before what it reached here goes.
    module->Database1.setTraceHandler(testsupport::LibraryFixture::log.handler());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Asked again once the screen has closed, because leaving it is another chance for an outdated
    // R to be written over the C.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("C"))
        << "the other clerk's undo stays: no processed import without its requisitions";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")), QStringLiteral("0"));
}

TEST_F(DetailScreenTest, TheLogWritesGreenAndRedInBold) {
    withNewImport([&] {
        load(sample("abast_erros.txt"));
        struct Line {
            QString text;
            QColor colour;
            bool bold;
        };
        QList<Line> lines;
        // Goes through the runs of equal format inside each line. An empty line has none and is
        // skipped, and a line in two formats would be judged on both.
        for (QTextBlock block = detail().richProgresso->document()->begin(); block.isValid();
             block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                lines.append({block.text(), format.foreground().color(), format.fontWeight() == QFont::Bold});
            }
        ASSERT_FALSE(lines.isEmpty());
        int green = 0;
        int red = 0;
        for (const Line& line : lines) {
            // Applies to each run, including the closing lines, because what the screen's actions
            // write is bold whatever its colour.
            EXPECT_TRUE(line.bold) << line.text.toStdString();
            if (line.text.startsWith(QStringLiteral("----------- Importando Identificação - "))) {
                EXPECT_EQ(line.colour, QColor(0, 128, 0)) << line.text.toStdString();
                ++green;
            } else if (line.text.startsWith(QStringLiteral("- "))) {
                EXPECT_EQ(line.colour, QColor(255, 0, 0)) << line.text.toStdString();
                ++red;
            }
        }
        // One heading for each of the file's ten supplies, whether or not it has messages.
        EXPECT_EQ(green, 10);
        // Counted over lines two to ten: 1 + 1 + 1 + 1 + 2 + 2 + 1 + 1 + 3 = 13.
        EXPECT_EQ(red, 13) << "nine lines with messages, one log line per entry";
        // Black, which no action of the screen uses, would be regular.
        detail().richProgresso->clearLog();
        // The log has just been cleared, so this text is in the first fragment of the first block,
        // where the next statement looks for it.
        detail().richProgresso->add(QStringLiteral("preto"), QColor(Qt::black));
        const QTextCharFormat black =
            detail().richProgresso->document()->begin().begin().fragment().charFormat();
        EXPECT_EQ(black.fontWeight(), QFont::Normal);
    });
}

TEST_F(DetailScreenTest, TheGridWritesLinesWithAMessageInRedAndTheSelectedOneWhiteOnDarkBlue) {
    withNewImport([&] {
        load(sample("abast_erros.txt"));
        const auto& styler = detail().grdDetalhe->cellStyler();
        ASSERT_TRUE(styler);
        // A colour the screen would not choose itself, so a background that is still yellow
        // afterwards is one the styler left alone.
        const QColor prepared(Qt::yellow);
        // Calls the styler as the grid would, without drawing. The text colour starts out invalid,
        // so a styler that set none would fail against black as well.
        const auto colours = [&](int row, bool selected) {
            QColor text;
            QColor background = prepared;
            styler(row, 0, selected, text, background);
            return std::pair{text, background};
        };
        // The first line of the sample passes; the second carries a message.
        EXPECT_EQ(colours(0, false), std::pair(QColor(Qt::black), prepared));
        EXPECT_EQ(colours(1, false), std::pair(QColor(255, 0, 0), prepared));
        // Row 1 is the telling one: it has a message, yet selection wins and its red gives way to
        // white.
        for (int row : {0, 1})
            EXPECT_EQ(colours(row, true), std::pair(QColor(Qt::white), QColor(10, 36, 106))) << row;
    });
}

TEST_F(DetailScreenTest, TheMappingAndAttendantMessagesAreShownWhole) {
    withNewImport([&] {
        load(sample("abast_erros.txt"));
        auto* grid = detail().grdDetalhe;
        // Found by field name, so moving columns about in the grid does not break the test; a
        // negative answer means that the field has no column.
        const int column = grid->columnOfField(QStringLiteral("MENSAGEM_ERRO"));
        ASSERT_GE(column, 0);
        QStringList shown, toolTips;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            // Reads the display text and the tool tip through the model, which gives them in full
            // whatever the width of the column.
            shown << grid->model()->index(row, column).data().toString();
            toolTips << grid->model()->index(row, column).data(Qt::ToolTipRole).toString();
        }
        // The plate is fixed and the material left open, because two lines of the sample differ in
        // nothing else. The double blank after the material is part of the stored text.
        const QString plateNotSet =
            QStringLiteral("- A Placa <ABC1234> e Material <%1>  não estão Parametrizados na "
                           "Aba Parâmetros da Tela Principal.");
        const QString attendant =
            QStringLiteral("- Atenção! Frentista informado no arquivo (%1) não cadastrado como Funcionário.");
        const QString otherCompany =
            QStringLiteral("- ATENÇÃO! Abastecimento importado não pertence a Empresa Selecionada!");
        const QString cr = QStringLiteral("\r");
        // One entry for each line of the file, in its order, with carriage returns between
        // messages as they are stored; the first is empty because that line passes.
        const QStringList expected{
            QString(),
            otherCompany,
            QStringLiteral(
                "- A Placa <ZZZ9999> e Material <001>  não estão Parametrizados na Aba Parâmetros da "
                "Tela Principal."),
            QStringLiteral(
                "- A Placa <DEF5678> não está Parametrizada o Objeto de Custo na Aba Parâmetros da "
                "Tela Principal."),
            QStringLiteral("- A Placa <LOC2B34> não está Parametrizada a coluna Veículo na Aba Parâmetros da "
                           "Tela Principal - na Banda '\"'De Veículo'\"'"),
            plateNotSet.arg(QStringLiteral("099")) + cr +
                QStringLiteral("- O Material < 099 > não possui um Material De correspondente configurado da "
                               "Aba Parâmetros da Tela Principal."),
            plateNotSet.arg(QStringLiteral("007")) + cr +
                QStringLiteral(
                    "- O Material < 007 > não possui um Material Para correspondente configurado da "
                    "Aba Parâmetros da Tela Principal."),
            attendant.arg(QStringLiteral("104")),
            attendant.arg(QStringLiteral("999")),
            otherCompany + cr +
                QStringLiteral(
                    "- A Placa <ZZZ9999> e Material <005>  não estão Parametrizados na Aba Parâmetros "
                    "da Tela Principal.") +
                cr + attendant.arg(QStringLiteral("999")),
        };
        // Stops here when the counts differ, since the loop uses one index for all the lists.
        ASSERT_EQ(shown.size(), expected.size());
        // The cell shows the messages on one line; its tool-tip one message per line.
        for (int row = 0; row < shown.size(); ++row) {
            // Both expected texts come from the same stored form: its carriage returns turn into
            // blanks for the cell and into line feeds for the tool tip.
            EXPECT_EQ(shown[row], QString(expected[row]).replace(cr, QStringLiteral(" ")))
                << "line " << row + 1;
            EXPECT_EQ(toolTips[row], QString(expected[row]).replace(cr, QStringLiteral("\n")))
                << "line " << row + 1;
        }
    });
}

// The colour and weight of each line of the log.
struct LogLine {
    // The visible text of the line without its line break, which belongs to the document and not
    // to the block.
    QString text;
    QColor colour;
    bool bold;
};
// Gives one entry for each line of the log, blank ones included, so that the entry after a given
// one is the line shown right below it; tests of the order of messages depend on that.
QList<LogLine> styledLog(const epta::ProgressLog& log) {
    QList<LogLine> lines;
    for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next()) {
        // An empty block has no fragment to ask, so its own format is used. For other lines the
        // first fragment speaks for the whole line.
        const QTextCharFormat format =
            block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        lines.append({block.text(), format.foreground().color(), format.fontWeight() == QFont::Bold});
    }
    return lines;
}

TEST_F(DetailScreenTest, WarningsShowInOrangeNeverBlockAndTheConfirmationCountsTheSuppliesImportedBefore) {
    QString firstId;
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        // Read while the screen is open; the warnings expected later name this import by its
        // number.
        firstId = detail().txtID->text();
        EXPECT_TRUE(detail().avisos().isEmpty());
    });
    // The full text of the warning, with the number and state of the earlier import, so a warning
    // that pointed to another import would not match.
    const QString already = QStringLiteral("- Aviso: abastecimento já importado na importação %1 (situação "
                                           "Importado).")
                                .arg(firstId);
    withNewImport([&] {
        load(sample("abast_erros.txt"));
        EXPECT_EQ(state(), QStringLiteral("P")) << "the messages decide, as before";
        const QList<LogLine> lines = styledLog(*detail().richProgresso);
        // Line 3 (plate ZZZ9999) has a message of its own and is the same supply as the clean file's third.
        int third = -1;
        // Searches by the text of the message, so the test does not depend on how many log lines
        // the supplies before it produced.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].text.startsWith(QStringLiteral("- A Placa <ZZZ9999> e Material <001>")))
                third = i;
        // Stays at -1 when the message is missing; stopping here keeps the checks below from using
        // that as an index.
        ASSERT_GT(third, 0);
        EXPECT_EQ(lines[third].colour, QColor(255, 0, 0));
        // The next log line belongs to the same supply: the red messages that hold the import back
        // come first and the orange warning follows.
        EXPECT_EQ(lines[third + 1].text, already) << "after the line's own messages";
        EXPECT_EQ(lines[third + 1].colour, QColor(200, 100, 0));
        EXPECT_TRUE(lines[third + 1].bold);
        int warned = 0;
        for (const LogLine& line : lines)
            if (line.text.startsWith(QStringLiteral("- Aviso: "))) {
                ++warned;
                EXPECT_EQ(line.colour, QColor(200, 100, 0)) << line.text.toStdString();
                EXPECT_TRUE(line.bold);
            }
        // Lines two and ten belong to another company, so they are not the same supplies as
        // before: 10 - 2 = 8.
        EXPECT_EQ(warned, 8) << "the eight lines whose company is still 001";
        const QStringList shown = log();
        EXPECT_TRUE(
            shown.contains(QStringLiteral("Abastecimentos com avisos: 8 (não impedem o processamento).")));
        // The groups overlap. Line one has only a warning, lines two and ten only messages, and
        // the seven between have both: 7 + 2 = 9 with messages and 7 + 1 = 8 with warnings.
        EXPECT_TRUE(
            shown.contains(QStringLiteral("Resumo da importação: 10 linhas, 9 com mensagens, 8 com avisos.")))
            << shown.join(QLatin1Char('|')).toStdString();

        // The grid: orange for a line with warnings and no message, red stays red, black for the rest.
        const auto& styler = detail().grdDetalhe->cellStyler();
        // Only the text colour is looked at, for an unselected row, as selection would turn any of
        // them white.
        const auto colour = [&](int row) {
            QColor text;
            QColor background(Qt::yellow);
            styler(row, 0, false, text, background);
            return text;
        };
        EXPECT_EQ(colour(0), QColor(200, 100, 0)) << "line 1 passes and was imported before";
        EXPECT_EQ(colour(2), QColor(255, 0, 0)) << "line 3 has a message and a warning";
        EXPECT_EQ(colour(1), QColor(255, 0, 0)) << "line 2 has only a message (another company)";
        EXPECT_EQ(detail().rowToolTip(0), already);
        // The tool tip puts the stored message first and the warning on a line below it, the order
        // used in the log.
        EXPECT_EQ(detail().rowToolTip(2),
                  QStringLiteral("- A Placa <ZZZ9999> e Material <001>  não estão Parametrizados na Aba "
                                 "Parâmetros da Tela Principal.\n") +
                      already);
        testsupport::saveScreenshot(&detail(), QStringLiteral("F_IntegracaoEPTADetalhe_avisos_erros"));

        // A pass finds them again and counts them in its closing.
        detail().B_ValidarErros->click();
        // The pass replaces the warnings found by the load; if it added to them there would be 16.
        EXPECT_EQ(detail().avisos().size(), 8);
        EXPECT_EQ(log().last(),
                  QStringLiteral("Abastecimentos com avisos: 8 (não impedem o processamento)."));
        // With warnings the closing has two lines, so the result of the validation moves up to the
        // last but one.
        EXPECT_EQ(log().at(log().size() - 2), QStringLiteral("Possuem Registros que não foram validados!"));
    });

    // The clean file once more: every line is warned, the import is still imported and is processed.
    const int requisitionsBefore =
        scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")).toInt();
    // Confirms the starting point: neither of the two imports has been processed, so the
    // requisition numbers counted at the end come from the third.
    EXPECT_EQ(requisitionsBefore, 0);
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        EXPECT_EQ(state(), QStringLiteral("I"));
        EXPECT_EQ(detail().avisos().size(), 14);
        // Asks whether the warning is among the line's warnings, not whether it is the only one,
        // since the second import holds some of the same supplies and can be named too.
        for (const QStringList& warnings : detail().avisos())
            EXPECT_TRUE(warnings.contains(already)) << warnings.join(QLatin1Char('|')).toStdString();
        // Fourteen warnings on fourteen lines, and processing is still offered: warnings do not
        // count as messages when the state is decided.
        EXPECT_TRUE(detail().B_Processar->isEnabled());
        // A script of its own: the earlier screens left their unused answers in the fixture's.
        platform::widgets::ScriptedMessageBoxes asked;
        asked.answer(mrYes);
        detail().B_Processar->click();
        // The count of supplies imported before is added to the usual question on a line of its
        // own; without warnings the clerk sees just the first sentence.
        EXPECT_EQ(asked.texts(),
                  QStringList{QStringLiteral("Deseja Processar os Registros Importados?\nHá 14 "
                                             "abastecimentos já importados em outras importações.")});
        EXPECT_EQ(state(), QStringLiteral("R")) << log().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Counts over all three imports, so 14 also says that no line of the other two received a
    // requisition.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" WHERE "
                                    "NUMERO_REQUISICAO IS NOT NULL")),
              QStringLiteral("14"))
        << "the procedure did its whole work for the warned import";
    // Joined to the header so that only the processed import is counted: its 14 lines were all
    // warned about, and still none has a message stored.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" I JOIN "
                  "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" H ON H.ID_IMPORTACAO_DADOS_EPTA = "
                  "I.ID_IMPORTACAO_DADOS_EPTA WHERE H.SITUACAO = 'R' AND I.MENSAGEM_ERRO IS NULL")),
              QStringLiteral("14"))
        << "no warning reached a line's message";
}

TEST_F(DetailScreenTest, OpeningAnImportFindsItsWarningsAgain) {
    // The first import exists so that the second has something to be warned about; its own load
    // finds no earlier one.
    withNewImport([&] { load(sample("abast_demo.txt")); });
    withNewImport([&] {
        load(sample("abast_demo.txt"));
        // For the picture: the first lines of the log, and the first rows not selected.
        detail().qryImportacaoItem.last();
        detail().richProgresso->verticalScrollBar()->setValue(0);
        testsupport::saveScreenshot(&detail(), QStringLiteral("F_IntegracaoEPTADetalhe_avisos"));
    });
    // The list shows the newest import first; opening it looks for its warnings afresh.
    screen->MainTable.first();
    // Built by hand because withNewImport would add another import; this one is opened for change
    // with the button below, and as before the driver has to be ready first.
    ModalDriver driver(
        [&](QWidget* w) {
            // No load has run in this opening, so the fourteen warnings must come from a new look
            // at the other imports; they are not stored with the lines.
            EXPECT_EQ(detail().avisos().size(), 14);
            // Joining the lines first makes a log of nothing but line breaks count as empty.
            EXPECT_TRUE(log().join(QString()).isEmpty()) << "opening writes nothing into the log";
            boxes.answer(mrNo);
            w->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
        },
        QStringLiteral("F_IntegracaoEPTADetalhe"), 60000);
    screen->B_Altera->click();
    EXPECT_TRUE(driver.acted());
}

} // namespace
