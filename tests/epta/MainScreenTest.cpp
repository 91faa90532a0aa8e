// The integration's main screen on a real database: the import list, adding, altering and deleting imports,
// and opening the stored copy of a file.
#include "epta/screens/ParametrosTab.h"
#include "epta/screens/TF_IntegracaoEPTA.h"
#include "epta/screens/TF_IntegracaoEPTADetalhe.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/Shell.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "support/LibraryFixture.h"
#include "support/ModalDriver.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>

using platform::widgets::mrNo;
using platform::widgets::mrYes;
using platform::widgets::ScriptedMessageBoxes;
using testsupport::ModalDriver;

namespace {

const QString kNotPending =
    QStringLiteral("Atenção! Não é pemitido alteração dos dados, pois os mesmos não estão pendentes!");

// Every test seeds its rows before open(), because the screen lists what the database holds when
// it opens. The data, boxes and errors objects come from the base fixture.
class MainScreenTest : public testsupport::LibraryFixture {
protected:
    // The base SetUp runs first because the seeding needs its data object. Company 3 is made a
    // branch of company 1, which lets the tests tell a company the combo offers from one it leaves
    // out.
    void SetUp() override {
        LibraryFixture::SetUp();
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .company(3, QStringLiteral("São João Filial Norte"))
            .branch(1, 3);
        // The default for the tests. One that needs another company sets it again before open().
        data->connection().setCompany(1);
    }

    // Reverse order of SetUp: the screen is destroyed while the fixture it works on still stands.
    void TearDown() override {
        screen.reset();
        LibraryFixture::TearDown();
    }

    // A second call builds the new screen before the assignment destroys the old one, so both
    // exist for a moment.
    void open() {
        screen = std::make_unique<epta::TF_IntegracaoEPTA>();
        screen->show();
    }

    // Returns the new import's key, which the tests use to find its row again. The state is the
    // one-letter code stored in SITUACAO, for example C, which the list describes as "Cancelado".
    std::int64_t header(int company, const QDateTime& created, const QString& state) {
        return data->importHeader({.company = company, .situacao = state, .created = created});
    }

    // The schema and its dot are part of one quoted table name, so callers pass "VELDA_FRO.X"
    // whole. The count comes back as text, hence comparisons with "0" or "1".
    QString count(const char* table) {
        return data->connection().scalar(
            QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QString::fromLatin1(table)));
    }

    // Closes the modal detail screen with "&Sair" (the save question, if it comes, takes the scripted
    // answer).
    void closeDetail(QWidget* detail) {
        auto* sair = detail->findChild<QAbstractButton*>(QStringLiteral("B_Sair"));
        // A fatal assertion only leaves this helper, which must return void for it to compile. It
        // keeps the click from going through a null pointer.
        ASSERT_NE(sair, nullptr);
        sair->click();
    }

    // Null until open() has run, so a test must call that before touching the screen.
    std::unique_ptr<epta::TF_IntegracaoEPTA> screen;
};

TEST_F(MainScreenTest, OpensOnTodayForTheConnectionsCompany) {
    const QDate today = QDate::currentDate();
    // One second past midnight, close to the lower edge of the default period. The two rows after
    // it each miss on one point only: yesterday's date, or company 2.
    const auto now = header(1, QDateTime(today, QTime(0, 0, 1)), QStringLiteral("P"));
    header(1, QDateTime(today.addDays(-1), QTime(12, 0)), QStringLiteral("P"));
    header(2, QDateTime(today, QTime(12, 0)), QStringLiteral("P"));
    open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Integração EPTA-VDA"));
    EXPECT_EQ(screen->cmbEmpresa->currentText(), QStringLiteral("1-Transportes São João Ltda"));
    EXPECT_EQ(screen->edtDataInicial->date(), today);
    EXPECT_EQ(screen->MainTable.recordCount(), 1);
    EXPECT_EQ(screen->MainTable.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asInteger(), now);
    EXPECT_EQ(screen->PageControl1->currentWidget(), screen->tabImportacoes);
    // Three companies are seeded and company 3 is a branch, which leaves 1 and 2.
    EXPECT_EQ(screen->cmbEmpresa->count(), 2) << "the branch is not offered";
    // isVisibleTo asks about the button's own state relative to the screen, so the answer does not
    // depend on the window really being on display.
    for (const char* hidden : {"B_Novo", "B_Altera", "B_Exclui", "B_Filtro", "B_Print"})
        EXPECT_FALSE(screen->findChild<QWidget*>(QString::fromLatin1(hidden))->isVisibleTo(screen.get()))
            << hidden;
    EXPECT_TRUE(screen->B_Localiza->isVisibleTo(screen.get()));
    testsupport::saveScreenshot(screen.get(), QStringLiteral("F_IntegracaoEPTA_Importacoes"));
}

TEST_F(MainScreenTest, PeriodAndStateFilters) {
    const QDate day(2024, 3, 10);
    // The last second of the final date. The date fields hold no time, so finding this row shows
    // that the period covers the whole final day.
    const auto last = header(1, QDateTime(day, QTime(23, 59, 59)), QStringLiteral("I"));
    const auto cancelled = header(1, QDateTime(day, QTime(10, 0)), QStringLiteral("C"));
    open();
    // Changing a filter is always followed by a click on B_Localiza here, and the expectations
    // read the list after that click.
    screen->edtDataInicial->setDate(day);
    screen->edtDataFinal->setDate(day);
    screen->B_Localiza->click();
    // Both rows fall on the chosen day. The cancelled one is missing because ckbCancelados starts
    // unticked.
    EXPECT_EQ(screen->MainTable.recordCount(), 1);
    EXPECT_EQ(screen->MainTable.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asInteger(), last);
    screen->ckbCancelados->setChecked(true);
    screen->B_Localiza->click();
    EXPECT_EQ(screen->MainTable.recordCount(), 2);
    // Also moves the cursor to the cancelled row, whose description the next expectation reads.
    EXPECT_TRUE(screen->MainTable.locate(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), double(cancelled)));
    EXPECT_EQ(screen->MainTable.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
              QStringLiteral("Cancelado"));
    // The period now runs from 11 March to 10 March 2024.
    screen->edtDataInicial->setDate(day.addDays(1));
    screen->B_Localiza->click();
    EXPECT_TRUE(screen->MainTable.isEmpty()) << "a final date before the initial lists nothing";
    for (QCheckBox* box :
         {screen->ckbPendentes, screen->ckbImportados, screen->ckbProcessados, screen->ckbCancelados})
        box->setChecked(false);
    // The period is valid again and holds two rows, so the empty list that follows can only come
    // from the four unticked states.
    screen->edtDataInicial->setDate(day);
    screen->B_Localiza->click();
    EXPECT_TRUE(screen->MainTable.isEmpty());
}

TEST_F(MainScreenTest, AnAbandonedNewImportLeavesNoRowAndConsumesItsKey) {
    open();
    // Reading the sequence draws a value itself, and the sum at the end has to allow for that.
    const QString before =
        data->connection().scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA')"));
    // The answer is queued before the click, because the question comes up while the click is
    // still running.
    boxes.answer(mrNo); // "Dados alterados. Deseja gravar o registro?"
    // The driver must exist before the click: the detail screen is modal, so click() returns only
    // after something has closed it.
    ModalDriver driver([this](QWidget* detail) { closeDetail(detail); },
                       QStringLiteral("F_IntegracaoEPTADetalhe"));
    screen->B_Adiciona->click();
    // Proves that the detail screen really came up. Without this, the count of 0 rows would also
    // hold if the button did nothing.
    EXPECT_TRUE(driver.acted());
    EXPECT_EQ(count("VELDA_FRO.IMPORTACAO_DADOS_EPTA"), QStringLiteral("0"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    const QString after =
        data->connection().scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA')"));
    // If the first reading gave 5, the abandoned import took 6 and this reading gives 7, hence the
    // difference of 2.
    EXPECT_EQ(after.toLongLong(), before.toLongLong() + 2) << "the abandoned import drew one value";
}

TEST_F(MainScreenTest, AlteringAnEmptyListStartsANewImportForTheChosenCompany) {
    data->connection().setCompany(
        3); // a branch: not in the list, still the filter and the new imports' company
    open();
    EXPECT_TRUE(screen->cmbEmpresa->currentText().isEmpty());
    boxes.answer(mrYes); // save the new import when leaving
    // Filled inside the driver while the detail screen is open, so it shows the company the new
    // row has before the save question is answered.
    QVariant company;
    ModalDriver driver(
        [&](QWidget* detail) {
            company = screen->MainTable.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
            closeDetail(detail);
        },
        QStringLiteral("F_IntegracaoEPTADetalhe"));
    screen->B_Alterar->click();
    EXPECT_TRUE(driver.acted());
    EXPECT_DOUBLE_EQ(company.toDouble(), 3.0);
    // The branch has no entry in the combo, yet the list is filtered by it. Otherwise the saved
    // row would not appear.
    EXPECT_EQ(screen->MainTable.recordCount(), 1) << "saved and listed for the branch";
    EXPECT_EQ(screen->MainTable.fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("P"));
    EXPECT_EQ(screen->MainTable.fieldByName(QStringLiteral("USUARIO_IMPORTACAO")).asString(),
              QStringLiteral("VELDA"));
}

TEST_F(MainScreenTest, DeletingImports) {
    const QDate today = QDate::currentDate();
    const auto pending = header(1, QDateTime(today, QTime(1, 0)), QStringLiteral("P"));
    const auto imported = header(1, QDateTime(today, QTime(2, 0)), QStringLiteral("I"));
    // Each import gets one item, so the item count at the end shows whether the items went with
    // their header.
    data->importLine(pending, {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001")});
    data->importLine(imported, {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001")});
    open();

    // The cases share one screen and one database, so their order matters. Deleting the pending
    // import comes last, since locate could not find it afterwards. The imported one shows that
    // the question comes first and the state is checked only after a yes.
    struct Case {
        std::int64_t id;
        int answer;
        QStringList shown;
        QString headersLeft;
    } cases[] = {
        {imported, mrYes, {"Deseja Excluir os Itens Importados?", kNotPending}, "2"},
        {pending, mrNo, {"Deseja Excluir os Itens Importados?"}, "2"},
        {pending, mrYes, {"Deseja Excluir os Itens Importados?"}, "1"},
    };
    for (const Case& c : cases) {
        // Leaves only this round's boxes in texts(), which is compared as a whole list.
        boxes.clear();
        ASSERT_TRUE(screen->MainTable.locate(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), double(c.id)));
        boxes.answer(c.answer);
        screen->B_Excluir->click();
        EXPECT_EQ(boxes.texts(), c.shown) << c.id;
        EXPECT_EQ(count("VELDA_FRO.IMPORTACAO_DADOS_EPTA"), c.headersLeft) << c.id;
    }
    // The pending import's item went with its header, and the imported one's item stayed.
    EXPECT_EQ(count("VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"), QStringLiteral("1"));
    EXPECT_EQ(screen->MainTable.recordCount(), 1) << "the deleted row is gone from the list";

    // The third flag takes away the right to delete. It is set before the screen is opened again,
    // and the imported import is still listed then.
    data->connection().setRestrictions(false, false, true);
    screen->close();
    open();
    boxes.clear();
    screen->B_Excluir->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << "without delete rights nothing is asked";
}

TEST_F(MainScreenTest, ADeleteTheDatabaseRefusesShowsItsErrorAndKeepsTheImport) {
    const auto pending = header(1, QDateTime(QDate::currentDate(), QTime(1, 0)), QStringLiteral("P"));
    data->importLine(pending, {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001")});
    // The trigger fires once per deleted item row, which is why the import needs a line.
    // RAISE(ABORT) makes the statement fail with the given text.
    data->connection().exec(QStringLiteral(
        "CREATE TRIGGER FALHA_APAGAR BEFORE DELETE ON \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
        "BEGIN SELECT RAISE(ABORT, 'falha simulada ao apagar'); END"));
    open();
    ASSERT_EQ(screen->MainTable.recordCount(), 1);
    boxes.answer(mrYes);
    screen->B_Excluir->click();
    // The box list holds the question alone. The failure arrives through errors, a separate
    // channel.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Deseja Excluir os Itens Importados?")});
    EXPECT_EQ(errors, QStringList{QStringLiteral("falha simulada ao apagar")})
        << "the error dialog gets the database's text";
    // The refused item deletion must not cost the import its header either, so both tables keep
    // their row.
    EXPECT_EQ(count("VELDA_FRO.IMPORTACAO_DADOS_EPTA"), QStringLiteral("1"));
    EXPECT_EQ(count("VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"), QStringLiteral("1"));
    EXPECT_EQ(screen->MainTable.recordCount(), 1) << "the header stays in the list";
}

TEST_F(MainScreenTest, DeletingFromAnEmptyListOnlyWarns) {
    open();
    boxes.answer(mrYes);
    screen->B_Excluir->click();
    // The question comes even with nothing to delete. After a yes there is no pending row, so the
    // same refusal follows as for an imported one.
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Deseja Excluir os Itens Importados?"), kNotPending}));
}

TEST_F(MainScreenTest, TheStoredFileGoesToTheTemporaryFolderUnderAPlainName) {
    const QDate today = QDate::currentDate();
    const auto named = header(1, QDateTime(today, QTime(1, 0)), QStringLiteral("I"));
    const auto unnamed = header(1, QDateTime(today, QTime(2, 0)), QStringLiteral("P"));
    const auto sneaky = header(1, QDateTime(today, QTime(3, 0)), QStringLiteral("P"));
    // char(13, 10) appends a carriage return and a line feed, so the later comparison shows that
    // line ends reach the disk unchanged.
    data->connection().exec(
        QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" SET NOME_ARQUIVO = 'abast0101', "
                       "EXTENSAO_ARQUIVO = 'txt', ARQUIVO_IMPORTADO = 'linha 1' || char(13, 10) "
                       "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
            .arg(named));
    // The name carries folder steps. Only its last part may be used, giving x.txt directly in the
    // temporary folder.
    data->connection().exec(
        QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" SET NOME_ARQUIVO = '../../x', "
                       "EXTENSAO_ARQUIVO = 'txt', ARQUIVO_IMPORTADO = 'y' "
                       "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
            .arg(sneaky));
    open();
    // Must exist before the first file is opened. It records the paths passed to the shell, and
    // opened() returns them in order.
    platform::widgets::ScriptedShell shell;
    screen->abrirArquivoImportado(double(named));
    screen->abrirArquivoImportado(double(sneaky));
    const QString temp = platform::widgets::Shell::temporaryFolder();
    EXPECT_EQ(shell.opened(), (QStringList{QDir(temp).filePath(QStringLiteral("abast0101.txt")),
                                           QDir(temp).filePath(QStringLiteral("x.txt"))}));
    QFile written(QDir(temp).filePath(QStringLiteral("abast0101.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("linha 1\r\n"));
    EXPECT_TRUE(boxes.shown().isEmpty());

    // This row has neither name nor extension, so joining them around the dot leaves just ".". The
    // user gets a message, and the shell still counts two files.
    screen->abrirArquivoImportado(double(unnamed)); // joined name "."
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Falha ao abrir o arquivo.")});
    EXPECT_EQ(shell.opened().size(), 2);
    screen->abrirArquivoImportado(987654.0); // no such import: nothing
    // Still the one box from the unnamed file, so an unknown key is passed over silently.
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_F(MainScreenTest, TheParametersTabShowsTheProductMappingFirst) {
    open();
    // Leaves the inner tabs on another page than the first, so that returning to the parameters
    // has something to reset.
    screen->tabParametros->PageControl2->setCurrentWidget(screen->tabParametros->tabPlacas);
    // QTabWidget signals a change only when the current page differs, so the next line must start
    // from another page.
    screen->PageControl1->setCurrentWidget(screen->tabImportacoes);
    screen->PageControl1->setCurrentWidget(screen->tabParametros);
    EXPECT_EQ(screen->tabParametros->PageControl2->currentWidget(), screen->tabParametros->tabDeParaProdutos);
}

} // namespace
