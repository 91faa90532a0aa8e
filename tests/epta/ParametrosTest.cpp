// The "Parâmetros" tab of the integration's main screen on a real database: the settings panel and its two
// modes, the product mapping, the plate parameters with their validations and save rules, and the searches.
#include "epta/screens/ParametrosTab.h"
#include "epta/screens/TF_IntegracaoEPTA.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "support/LibraryFixture.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using platform::db::DataSetState;
using platform::widgets::BoxKind;
using platform::widgets::mrNo;
using platform::widgets::mrYes;
using platform::widgets::ScriptedMessageBoxes;
using testsupport::ModalDriver;

namespace {

// The tests compare whole message texts, so rewording any of these on the screen side breaks them.
// The first four are expected as error boxes raised by the save, and they are declared in the
// order the save rules are tested: plate, material, account, cost object.
const QString kPlacaObrigatoria =
    QStringLiteral("Operação não permitida! É obrigatório informar a Placa do Veículo. Por favor verifique.");
const QString kMaterialObrigatorio =
    QStringLiteral("Operação não permitida! É obrigatório informar o Material. Por favor verifique.");
const QString kContaObrigatoria =
    QStringLiteral("Operação não permitida! É obrigatório informar a Conta Contábil. Por favor verifique.");
const QString kExigeObjetoCusto = QStringLiteral(
    "Operação não permitida! A Conta Contábil informada exige um Objeto de Custo. Por favor verifique.");
// This text and the next one are expected in `errors`, the list filled through the error handler,
// and not among the message boxes. They refuse the value while the cell is being validated, before
// any save is attempted.
const QString kContaNaoLocalizada =
    QStringLiteral("Operação não permitida! Conta Contábil não localizada. Por favor verifique.");
const QString kObjetoNaoLocalizado =
    QStringLiteral("Operação não permitida! Objeto Custo não localizada. Por favor verifique.");
// The two De Para texts come up as warning boxes, and the cell then refuses the value without
// adding anything to `errors`. A test on them therefore has to look at both channels.
const QString kMaterialForaDoDePara = QStringLiteral("Material não Informado no De Para!");
const QString kEquipamentoForaDoDePara = QStringLiteral("Equipamento não Informado no De Para!");
// Unlike the refusals above, this warning blocks nothing: the unknown code stays in the field and
// can still be saved.
const QString kTipoInvalido =
    QStringLiteral("Tipo de Movimentação inválida ou não cadastrada, por favor verifique");

// Company 1 with its branch 3; the connection works as the branch, so the accounts of company 1 count.
class ParametrosTest : public testsupport::LibraryFixture {
protected:
    // The seed holds one row for each way a lookup can go wrong. Cost object 503 is inactive,
    // vehicle 11 is written off, vehicle 12 has no cost object, material 1003 is withdrawn though
    // product 003 points to it, and product 002 has no target material. Account 903 is the parent
    // of 900, 901 and 904; 900 asks for a cost object, 901 does not, 904 is inactive and 902
    // belongs to company 2. Changing a row here changes what several tests prove.
    void SetUp() override {
        LibraryFixture::SetUp();
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .company(3, QStringLiteral("São João Filial Norte"))
            .branch(1, 3)
            .costObject(501, QStringLiteral("FROTA LEVE"))
            .costObject(502, QStringLiteral("FROTA PESADA"))
            .costObject(503, QStringLiteral("FROTA DESATIVADA"), false)
            .vehicle(10, QStringLiteral("ABC 1D23"), 501)
            .vehicle(11, QStringLiteral("XYZ 9K88"), 502, true)
            .vehicle(12, QStringLiteral("QWE 4R56"))
            .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .material(1002, QStringLiteral("GASOLINA COMUM"))
            .material(1003, QStringLiteral("ÓLEO VELHO"), QStringLiteral("I"))
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL S10"), 1001)
            .productMapping(QStringLiteral("002"), QStringLiteral("GASOLINA"), std::nullopt)
            .productMapping(QStringLiteral("003"), QStringLiteral("ÓLEO"), 1003)
            .account(903, 1, QStringLiteral("3.1"), QStringLiteral("DESPESAS DE FROTA"))
            .account(900, 1, QStringLiteral("3.1.1"), QStringLiteral("COMBUSTÍVEIS"), 903, true)
            .account(901, 1, QStringLiteral("3.1.2"), QStringLiteral("LUBRIFICANTES"), 903, false)
            .account(902, 2, QStringLiteral("3.1.3"), QStringLiteral("OUTRA EMPRESA"))
            .account(904, 1, QStringLiteral("3.1.4"), QStringLiteral("INATIVA"), 903, false, false)
            .movementType(10, QStringLiteral("REQUISIÇÃO EPTA"));
        // A test that needs another company must set it again before `open()`, as the one on
        // company 2 does.
        data->connection().setCompany(3);
    }

    // The screen goes first, while the fixture is still up. Left to the member's own destructor it
    // would outlive `LibraryFixture::TearDown`, because members are destroyed only with the
    // fixture object, after `TearDown` has returned.
    void TearDown() override {
        screen.reset();
        LibraryFixture::TearDown();
    }

    // Kept out of `SetUp` so that a test can first seed settings or plate rows, or change the
    // company, and have the screen start on that data. Calling it before seeding would show the
    // tab without those rows.
    void open() {
        screen = std::make_unique<epta::TF_IntegracaoEPTA>();
        screen->show();
        screen->PageControl1->setCurrentWidget(screen->tabParametros);
    }

    // Asks the database directly instead of the screen's datasets, so an expectation built on it
    // tells whether a value was really stored and not merely shown in a field or held in an edit.
    QString scalar(const QString& sql) { return data->connection().scalar(sql); }

    // Types `text` into the cell of `field` on the grid's current row, as the cell editor hands it over:
    // validated first, written when accepted. Answers whether the value was taken.
    bool type(platform::widgets::DbGrid* grid, const char* field, const QString& text) {
        // A field without a column is reported here by name, but EXPECT does not stop the
        // function: the write below then goes to an invalid index, and the caller sees a second
        // failure.
        const int column = grid->columnOfField(QString::fromLatin1(field));
        EXPECT_GE(column, 0) << field;
        auto* source = grid->dataSource();
        // The dataset's current row chooses the grid row, so callers position the dataset first,
        // with `locate` or the include button. A negative position, with no current row, is raised
        // to 0.
        const int row = std::max(0, source->dataSet()->currentRow());
        return grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole);
    }

    // Reads the current plate row from the dataset and not from the grid, which also reaches
    // fields that have no column, such as CODIGO_CONTA_CONTABIL and POSSUI_CENTRO_CUSTO.
    QVariant plate(const char* field) {
        return screen->tabParametros->qryParametroPlaca.fieldByName(QString::fromLatin1(field)).value();
    }

    // Keeps the order of appearance and leaves out error and confirmation boxes. What it returns
    // builds up until `boxes.clear()`, so a test that expects exactly one warning must start from
    // a cleared list or from none shown.
    QStringList warnings() const {
        QStringList out;
        for (const auto& r : boxes.shown())
            if (r.kind == BoxKind::Warning)
                out << r.text;
        return out;
    }

    // The searches are answered by a real dialog driven from inside its modal loop.
    void installSearch() {
        // The context owns the dialog and `search` only borrows it, so the pointer must not be
        // deleted here. It stays null in tests that skip this call, and a search button is pressed
        // only after it.
        search = &libraryContext->registerDialog(std::make_unique<framework::TF_PesquisaGlobal5>());
    }

    framework::TF_PesquisaGlobal5* search = nullptr; // the context's
    // Null until `open()` runs. Raw pointers taken from it, such as the tab and the grids, are
    // valid only until `TearDown` resets it.
    std::unique_ptr<epta::TF_IntegracaoEPTA> screen;
};

// Starts with a settings row but no plate row, which separates two conditions: the settings panel
// shows its values read-only, while the plate buttons that need a row stay disabled.
TEST_F(ParametrosTest, BuildsTheTabWithItsGridsAndStartsReadOnly) {
    data->settings(10, QStringLiteral("/srv/epta"));
    open();
    EXPECT_EQ(screen->tabParametros->PageControl2->currentWidget(), screen->tabParametros->tabDeParaProdutos);
    EXPECT_EQ(screen->tabParametros->btnGravarConfiguracao->text(), QStringLiteral("&Editar"));
    EXPECT_EQ(screen->tabParametros->btnGravarConfiguracao->hint(),
              QStringLiteral("Gravar Alterações nas Configurações"));
    EXPECT_TRUE(screen->tabParametros->edtTipoMovimentacaoREQ->isReadOnly());
    EXPECT_TRUE(screen->tabParametros->edtCaminhoArquivo->isReadOnly());
    EXPECT_FALSE(screen->tabParametros->btnTipoMovimentacaoREQ->isEnabled());
    EXPECT_EQ(screen->tabParametros->edtTipoMovimentacaoREQ->text(), QStringLiteral("10"));
    EXPECT_EQ(screen->tabParametros->edtCaminhoArquivo->text(), QStringLiteral("/srv/epta"));
    // The settings are seeded with the code 10 and the path alone. The description shown has to be
    // looked up from the movement type registered in `SetUp`.
    EXPECT_EQ(screen->tabParametros->txtTipoMovimentacaoREQ->text(), QStringLiteral("REQUISIÇÃO EPTA"));
    EXPECT_TRUE(screen->tabParametros->txtTipoMovimentacaoREQ->font().bold());

    // Folds field, caption and flags into one string per column, so a single list comparison
    // covers order, texts and editability. "CODIGO_MATERIAL_PARA=Código" stands for a visible,
    // editable column; "ID_MATERIAL_DE_PARA_EPTA=Id ro hidden" for one that is neither.
    const auto captions = [](const platform::widgets::DbGrid* grid) {
        QStringList out;
        for (const auto& c : grid->columns())
            out << c.fieldName + QLatin1Char('=') + c.caption +
                       (c.readOnly ? QStringLiteral(" ro") : QString()) +
                       (c.visible ? QString() : QStringLiteral(" hidden"));
        return out;
    };
    EXPECT_EQ(captions(screen->tabParametros->cxGridDeParaProdutosDBBandedTV),
              (QStringList{"CODIGO_MATERIAL_DE=Código ro", "DESCRICAO_MATERIAL_DE=Descrição ro",
                           "CODIGO_MATERIAL_PARA=Código", "DESCRICAO_MATERIAL_PARA=Descrição ro",
                           "ID_MATERIAL_DE_PARA_EPTA=Id ro hidden"}));
    EXPECT_EQ(screen->tabParametros->cxGridDeParaProdutosDBBandedTV->bands().size(), 2);
    EXPECT_EQ(screen->tabParametros->cxGridDeParaProdutosDBBandedTV->bands().at(0).caption,
              QStringLiteral("De"));
    EXPECT_EQ(screen->tabParametros->cxGridDeParaProdutosDBBandedTV->bands().at(1).caption,
              QStringLiteral("Para"));
    // Captions repeat in this grid, with two "Placa", two "Veículo" and four "Descrição" columns,
    // so the field name in front is what tells them apart. Of the twelve columns, the first band
    // is expected to take six.
    EXPECT_EQ(captions(screen->tabParametros->cxGridPlacasDBBandedTV),
              (QStringList{"PLACA=Placa", "CODIGO_MATERIAL=Material", "NOME=Descrição ro",
                           "CODIGO_EQUIPAMENTO=Veículo", "CODIGO_OBJETO_CUSTO_VEICULO=Obj. Custo ro",
                           "DESC_OBJETO_CUSTO_VEICULO=Descrição ro", "CONTA_CONTABIL=Conta Contábil",
                           "DESCRICAO_CONTA_CONTABIL=Descrição ro", "PLACA_PARA=Placa",
                           "CODIGO_EQUIPAMENTO_PARA=Veículo", "CODIGO_OBJETO_CUSTO=Obj. Custo",
                           "DESC_OBJETO_CUSTO=Descrição ro"}));
    const auto bands = screen->tabParametros->cxGridPlacasDBBandedTV->bands();
    // ASSERT and not EXPECT, because `at(1)` below would be out of range if a band were missing.
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands.at(0).caption, QStringLiteral("De Veículo"));
    EXPECT_EQ(bands.at(0).columnCount, 6);
    EXPECT_EQ(bands.at(1).caption, QStringLiteral("Para Veículo"));
    // Both plate columns must carry the same mask and upper-casing, since the typed text is
    // matched against the vehicles' plates. The source doubles the backslash, so the mask itself
    // holds a single one before the space.
    for (const char* field : {"PLACA", "PLACA_PARA"}) {
        const auto c = screen->tabParametros->cxGridPlacasDBBandedTV->columns().at(
            screen->tabParametros->cxGridPlacasDBBandedTV->columnOfField(QString::fromLatin1(field)));
        EXPECT_EQ(c.inputMask, QStringLiteral("AAA\\ 0A00;1; ")) << field;
        EXPECT_TRUE(c.upperCase) << field;
    }
    EXPECT_EQ(screen->tabParametros->btnIncluirPlaca->hint(), QStringLiteral("Incluir Placa"));
    EXPECT_EQ(screen->tabParametros->btnAlterarPlaca->hint(), QStringLiteral("Altera Placa"));
    EXPECT_EQ(screen->tabParametros->btnExcluirPlaca->hint(), QStringLiteral("Excluir Placa"));
    // Including needs no existing row, while changing and deleting do. With the plate table empty,
    // only the first of the three is available.
    EXPECT_TRUE(screen->tabParametros->btnIncluirPlaca->isEnabled());
    EXPECT_FALSE(screen->tabParametros->btnAlterarPlaca->isEnabled()) << "no plate row yet";
    EXPECT_FALSE(screen->tabParametros->btnExcluirPlaca->isEnabled());
    // Errors are collected instead of ending the test, so this closing check is what makes one
    // raised while the screen was built count as a failure. The joined texts are printed if it
    // fails.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Leaves the inner pages on the plates, goes to another main tab and comes back. Without that
// first step the product mapping would be current anyway and the test would prove nothing.
TEST_F(ParametrosTest, SwitchingToTheTabShowsTheProductMappingFirst) {
    open();
    screen->tabParametros->PageControl2->setCurrentWidget(screen->tabParametros->tabPlacas);
    screen->PageControl1->setCurrentWidget(screen->tabImportacoes);
    screen->PageControl1->setCurrentWidget(screen->tabParametros);
    EXPECT_EQ(screen->tabParametros->PageControl2->currentWidget(), screen->tabParametros->tabDeParaProdutos);
}

// One button serves both modes: its first click opens the edit and its second stores it. With no
// settings row the first click has to insert, which is also the moment the key is drawn.
TEST_F(ParametrosTest, EditarWithoutASettingsRowStartsOneWithAFreshKeyAndGravarStoresIt) {
    open();
    ASSERT_TRUE(screen->tabParametros->qryParametros.isEmpty());
    // Reading the sequence uses up a value, so the screen must get the following one: if this
    // returns 7, the new row has key 8. It also shows that opening the tab drew no key, as the
    // read comes after `open()`.
    const double next =
        scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_PARAMETRO_EPTA')")).toDouble();
    screen->tabParametros->btnGravarConfiguracao->click();
    EXPECT_EQ(screen->tabParametros->qryParametros.state(), DataSetState::Insert);
    EXPECT_EQ(screen->tabParametros->qryParametros.fieldByName(QStringLiteral("ID_PARAMETRO_EPTA")).asFloat(),
              next + 1);
    EXPECT_EQ(screen->tabParametros->btnGravarConfiguracao->text(), QStringLiteral("&Gravar"));
    EXPECT_FALSE(screen->tabParametros->edtCaminhoArquivo->isReadOnly());
    EXPECT_TRUE(screen->tabParametros->btnTipoMovimentacaoREQ->isEnabled());

    // Key events go through the edits as a user's typing would, so the test also covers the way
    // from the widget to the dataset field. That works only after the first click has lifted the
    // read-only state.
    QTest::keyClicks(screen->tabParametros->edtCaminhoArquivo, QStringLiteral("C:\\EPTA"));
    QTest::keyClicks(screen->tabParametros->edtTipoMovimentacaoREQ, QStringLiteral("10"));
    screen->tabParametros->btnGravarConfiguracao->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(screen->tabParametros->btnGravarConfiguracao->text(), QStringLiteral("&Editar"));
    EXPECT_TRUE(screen->tabParametros->edtCaminhoArquivo->isReadOnly());
    // The three columns are joined so that one query checks the whole row. The cast to qint64
    // makes `arg()` print the key as a plain integer, where a double would use floating-point
    // formatting.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ID_PARAMETRO_EPTA || '|' || CODIGO_TIPO_MOVIMENTACAO_REQ || '|' || "
                              "CAMINHO_ARQUIVO_EPTA FROM \"VELDA_FRO.PARAMETRO_EPTA\"")),
        QStringLiteral("%1|10|C:\\EPTA").arg(qint64(next + 1)));
    // The row must be in the table and no longer waiting as a pending update, or a later cancel or
    // save could still act on it.
    EXPECT_FALSE(screen->tabParametros->qryParametros.updatesPending());
}

// Calls the exit handler directly with the edit as sender, after setting the field through the
// dataset. That tests the lookup on its own, without depending on focus; the next test goes
// through the widget.
TEST_F(ParametrosTest, LeavingTheMovementTypeEdit) {
    data->settings(10, QStringLiteral("/srv/epta"));
    open();
    screen->tabParametros->btnGravarConfiguracao->click();
    auto& description =
        screen->tabParametros->qryParametros.fieldByName(QStringLiteral("DESCRICAO_TIPO_MOVIMENTACAO"));
    auto& code =
        screen->tabParametros->qryParametros.fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ"));
    // Zero and empty both mean no movement type. Each round puts back code 10 and its description
    // first; otherwise the second round would find the description already null from the first and
    // pass without showing anything.
    for (const QString& cleared : {QStringLiteral("0"), QString()}) {
        SCOPED_TRACE(cleared.toStdString());
        code.setAsString(QStringLiteral("10"));
        description.setAsString(QStringLiteral("REQUISIÇÃO EPTA"));
        code.setAsString(cleared);
        screen->tabParametros->edtTipoMovimentacaoREQExit(screen->tabParametros->edtTipoMovimentacaoREQ);
        EXPECT_TRUE(description.isNull());
        EXPECT_TRUE(boxes.shown().isEmpty()) << "no message for 0 or nothing";
    }
    // The rounds above left no box, so the list must hold exactly this one warning.
    code.setAsString(QStringLiteral("77"));
    screen->tabParametros->edtTipoMovimentacaoREQExit(screen->tabParametros->edtTipoMovimentacaoREQ);
    EXPECT_EQ(warnings(), QStringList{kTipoInvalido});
    EXPECT_EQ(code.asString(), QStringLiteral("77")) << "the typed code stays";
    // Going back to a known code must fetch the description again, which shows that the earlier
    // failure leaves the lookup usable.
    code.setAsString(QStringLiteral("10"));
    screen->tabParametros->edtTipoMovimentacaoREQExit(screen->tabParametros->edtTipoMovimentacaoREQ);
    EXPECT_EQ(description.asString(), QStringLiteral("REQUISIÇÃO EPTA"));

    // Read-only, leaving the edit does nothing.
    screen->B_Localiza->click();
    boxes.clear();
    screen->tabParametros->edtTipoMovimentacaoREQExit(screen->tabParametros->edtTipoMovimentacaoREQ);
    // The handler must leave the dataset alone outside an edit. Writing a description here would
    // need an edit state, and the panel would then no longer match its read-only look.
    EXPECT_EQ(screen->tabParametros->qryParametros.state(), DataSetState::Browse);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The movement type only warns: a code the ERP does not know is saved as typed.
TEST_F(ParametrosTest, AnUnknownMovementTypeWarnsAndIsSavedAsTyped) {
    data->settings(10, QStringLiteral("/srv/epta"));
    open();
    auto* tab = screen->tabParametros;
    tab->btnGravarConfiguracao->click();
    // The edit shows the stored 10. Without clearing it, the typed keys would be added to that
    // text instead of replacing it.
    tab->edtTipoMovimentacaoREQ->clear();
    QTest::keyClicks(tab->edtTipoMovimentacaoREQ, QStringLiteral("77"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason); // the clerk tabs to the next field
    // `sendEvent` delivers before it returns, so the warning is already recorded on the next line.
    // Sending the event by hand also spares the test from needing an active window to move the
    // focus in.
    QApplication::sendEvent(tab->edtTipoMovimentacaoREQ, &leave);
    EXPECT_EQ(warnings(), QStringList{kTipoInvalido});
    tab->btnGravarConfiguracao->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tab->qryParametros.state(), DataSetState::Browse);
    EXPECT_EQ(tab->btnGravarConfiguracao->text(), QStringLiteral("&Editar"));
    // The path was not touched in this edit, so it has to come back unchanged next to the unknown
    // code 77.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODIGO_TIPO_MOVIMENTACAO_REQ || '|' || CAMINHO_ARQUIVO_EPTA FROM "
                                    "\"VELDA_FRO.PARAMETRO_EPTA\"")),
              QStringLiteral("77|/srv/epta"));
}

// Leaves two edits open at once, one in the settings and one in a plate row, because the button
// must cancel both datasets. The table checks at the end show that neither was posted on the way.
TEST_F(ParametrosTest, LocalizaDropsAPendingEditAndGoesBackToReadOnly) {
    data->settings(10, QStringLiteral("/srv/epta"));
    data->plateParameter({.plate = QStringLiteral("ABC 1D23"), .material = 1001, .account = 901});
    open();
    screen->tabParametros->btnGravarConfiguracao->click();
    // With the old path selected, the typed text replaces it, so the field really differs from the
    // stored value when the edit is dropped.
    screen->tabParametros->edtCaminhoArquivo->selectAll();
    QTest::keyClicks(screen->tabParametros->edtCaminhoArquivo, QStringLiteral("/outro"));
    screen->tabParametros->qryParametroPlaca.edit();
    screen->tabParametros->qryParametroPlaca.fieldByName(QStringLiteral("PLACA"))
        .setAsString(QStringLiteral("ZZZ 9Z99"));
    screen->B_Localiza->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(screen->tabParametros->qryParametros.state(), DataSetState::Browse);
    EXPECT_EQ(screen->tabParametros->qryParametroPlaca.state(), DataSetState::Browse);
    EXPECT_EQ(screen->tabParametros->btnGravarConfiguracao->text(), QStringLiteral("&Editar"));
    EXPECT_TRUE(screen->tabParametros->edtCaminhoArquivo->isReadOnly());
    // The edit must go back to the stored value and not just lock with the abandoned text still in
    // it.
    EXPECT_EQ(screen->tabParametros->edtCaminhoArquivo->text(), QStringLiteral("/srv/epta"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAMINHO_ARQUIVO_EPTA FROM \"VELDA_FRO.PARAMETRO_EPTA\"")),
              QStringLiteral("/srv/epta"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PLACA FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\"")),
              QStringLiteral("ABC 1D23"));
}

// Changing a plate also opens the settings, because both are stored by the same button and the
// panel has to be in its saving mode for that. Here no settings row exists, so the settings start
// a new one.
TEST_F(ParametrosTest, EditingAPlateRowPutsTheSettingsInEditAndGravarStoresBoth) {
    data->plateParameter({.plate = QStringLiteral("ABC 1D23"), .material = 1001, .account = 901});
    open();
    ASSERT_TRUE(screen->tabParametros->qryParametros.isEmpty());
    EXPECT_TRUE(screen->tabParametros->btnAlterarPlaca->isEnabled());
    screen->tabParametros->btnAlterarPlaca->click();
    EXPECT_EQ(screen->tabParametros->qryParametroPlaca.state(), DataSetState::Edit);
    EXPECT_EQ(screen->tabParametros->qryParametros.state(), DataSetState::Insert)
        << "no settings row: a new one";
    EXPECT_EQ(screen->tabParametros->btnGravarConfiguracao->text(), QStringLiteral("&Gravar"));
    EXPECT_FALSE(screen->tabParametros->edtCaminhoArquivo->isReadOnly());
    // Plate QWE 4R56 belongs to vehicle 12, which has no cost object. The save still passes
    // because the row's account, 901, does not ask for one. The stored pair is "QWE 4R56|12", with
    // the code filled in by the validation.
    ASSERT_TRUE(
        type(screen->tabParametros->cxGridPlacasDBBandedTV, "PLACA_PARA", QStringLiteral("QWE 4R56")));
    screen->tabParametros->btnGravarConfiguracao->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(screen->tabParametros->qryParametroPlaca.state(), DataSetState::Browse);
    EXPECT_EQ(screen->tabParametros->qryParametros.state(), DataSetState::Browse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PLACA_PARA || '|' || CODIGO_EQUIPAMENTO_PARA FROM "
                                    "\"VELDA_FRO.PARAMETRO_PLACA_EPTA\"")),
              QStringLiteral("QWE 4R56|12"));
    // The settings row is stored although nothing was typed into it, since the plate edit alone
    // had opened it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.PARAMETRO_EPTA\"")),
              QStringLiteral("1"));
}

// One typed value per case, each on a fresh new plate row.
struct PlateCase {
    // Goes into the trace, so a failure inside the loop names its case.
    const char* name;
    // Names the grid column typed into; the type helper turns it into a column index.
    const char* field;
    QString typed;
    // What the cell answers, which is separate from whether a vehicle was found: an unknown plate
    // is accepted and simply brings none.
    bool accepted;
    QString error;   // shown through the error handler
    QString warning; // shown as a warning box before a silent refusal
    // A null value means the field must be null; other values are compared as text, so 10 matches
    // whatever numeric type the field holds. Fields not listed are not checked, as with the
    // inactive account, which lists none.
    QList<QPair<const char*, QVariant>> expected;
};

// The cases share one screen, and each starts on a new row that is cancelled at its end. A case
// can therefore be added or moved without regard to its neighbours, as long as it relies on a
// single typed value.
TEST_F(ParametrosTest, PlateValidations) {
    const QVariant null;
    // Lookups differ by column. As PLACA, the written-off XYZ 9K88 is accepted with no vehicle; as
    // PLACA_PARA it finds vehicle 11 and cost object 502. An in-service plate fills both cost
    // object pairs, its vehicle's and the row's, while a vehicle typed by code brings no cost
    // object. Materials need an available mapping target, so 1002 and 1003 are refused. Accounts
    // must be active leaves of the company, which rules out 3.1, 3.1.3 and 3.1.4.
    const QList<PlateCase> cases{
        {"in-service plate",
         "PLACA",
         QStringLiteral("ABC 1D23"),
         true,
         {},
         {},
         {{"PLACA", QStringLiteral("ABC 1D23")},
          {"CODIGO_EQUIPAMENTO", 10},
          {"CODIGO_OBJETO_CUSTO_VEICULO", 501},
          {"DESC_OBJETO_CUSTO_VEICULO", QStringLiteral("FROTA LEVE")},
          {"CODIGO_OBJETO_CUSTO", 501},
          {"DESC_OBJETO_CUSTO", QStringLiteral("FROTA LEVE")}}},
        {"written-off plate is not the plate itself",
         "PLACA",
         QStringLiteral("XYZ 9K88"),
         true,
         {},
         {},
         {{"PLACA", QStringLiteral("XYZ 9K88")},
          {"CODIGO_EQUIPAMENTO", null},
          {"CODIGO_OBJETO_CUSTO_VEICULO", null},
          {"CODIGO_OBJETO_CUSTO", null}}},
        {"unknown plate is accepted without a vehicle",
         "PLACA",
         QStringLiteral("NOP 0A00"),
         true,
         {},
         {},
         {{"PLACA", QStringLiteral("NOP 0A00")}, {"CODIGO_EQUIPAMENTO", null}, {"DESC_OBJETO_CUSTO", null}}},
        {"written-off plate is found as the target",
         "PLACA_PARA",
         QStringLiteral("XYZ 9K88"),
         true,
         {},
         {},
         {{"PLACA_PARA", QStringLiteral("XYZ 9K88")},
          {"CODIGO_EQUIPAMENTO_PARA", 11},
          {"CODIGO_OBJETO_CUSTO", 502},
          {"DESC_OBJETO_CUSTO", QStringLiteral("FROTA PESADA")},
          {"CODIGO_EQUIPAMENTO", null}}},
        {"mapped material",
         "CODIGO_MATERIAL",
         QStringLiteral("1001"),
         true,
         {},
         {},
         {{"CODIGO_MATERIAL", 1001}, {"NOME", QStringLiteral("ÓLEO DIESEL S10")}}},
        {"material no product is consumed as",
         "CODIGO_MATERIAL",
         QStringLiteral("1002"),
         false,
         {},
         kMaterialForaDoDePara,
         {{"CODIGO_MATERIAL", null}, {"NOME", null}}},
        {"mapped material that is withdrawn",
         "CODIGO_MATERIAL",
         QStringLiteral("1003"),
         false,
         {},
         kMaterialForaDoDePara,
         {{"CODIGO_MATERIAL", null}}},
        {"a material code that is no number",
         "CODIGO_MATERIAL",
         QStringLiteral("abc"),
         false,
         QStringLiteral("Valor inválido: \"abc\" não é um código numérico."),
         {},
         {{"CODIGO_MATERIAL", null}, {"NOME", null}}},
        {"written-off vehicle by code",
         "CODIGO_EQUIPAMENTO",
         QStringLiteral("11"),
         true,
         {},
         {},
         {{"CODIGO_EQUIPAMENTO", 11}, {"CODIGO_OBJETO_CUSTO", null}}},
        {"unknown vehicle",
         "CODIGO_EQUIPAMENTO",
         QStringLiteral("99"),
         false,
         {},
         kEquipamentoForaDoDePara,
         {{"CODIGO_EQUIPAMENTO", null}}},
        {"account of the company the branch belongs to",
         "CONTA_CONTABIL",
         QStringLiteral("3.1.1"),
         true,
         {},
         {},
         {{"CONTA_CONTABIL", QStringLiteral("3.1.1")},
          {"CODIGO_CONTA_CONTABIL", 900},
          {"DESCRICAO_CONTA_CONTABIL", QStringLiteral("COMBUSTÍVEIS")},
          {"POSSUI_CENTRO_CUSTO", 1}}},
        {"account with child accounts",
         "CONTA_CONTABIL",
         QStringLiteral("3.1"),
         false,
         kContaNaoLocalizada,
         {},
         {{"CODIGO_CONTA_CONTABIL", null}, {"DESCRICAO_CONTA_CONTABIL", null}}},
        {"account of another company",
         "CONTA_CONTABIL",
         QStringLiteral("3.1.3"),
         false,
         kContaNaoLocalizada,
         {},
         {{"CODIGO_CONTA_CONTABIL", null}}},
        {"inactive account", "CONTA_CONTABIL", QStringLiteral("3.1.4"), false, kContaNaoLocalizada, {}, {}},
        {"active cost object",
         "CODIGO_OBJETO_CUSTO",
         QStringLiteral("502"),
         true,
         {},
         {},
         {{"CODIGO_OBJETO_CUSTO", 502}, {"DESC_OBJETO_CUSTO", QStringLiteral("FROTA PESADA")}}},
        {"inactive cost object",
         "CODIGO_OBJETO_CUSTO",
         QStringLiteral("503"),
         false,
         kObjetoNaoLocalizado,
         {},
         {{"DESC_OBJETO_CUSTO", null}}},
    };
    open();
    screen->tabParametros->PageControl2->setCurrentWidget(screen->tabParametros->tabPlacas);
    for (const PlateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists build up across the loop, and the checks below compare them whole, so
        // leftovers from one case would fail the next.
        errors.clear();
        boxes.clear();
        screen->tabParametros->btnIncluirPlaca->click();
        // Stops the test if no new row was started, since the typing below would otherwise land on
        // another row or on none.
        ASSERT_EQ(screen->tabParametros->qryParametroPlaca.state(), DataSetState::Insert);
        const bool accepted = type(screen->tabParametros->cxGridPlacasDBBandedTV, c.field, c.typed);
        EXPECT_EQ(accepted, c.accepted);
        // Checks both channels in every case: the one expected to speak holds exactly one text and
        // the other nothing. This catches a refusal that is reported twice or in the wrong place.
        EXPECT_EQ(errors, c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        EXPECT_EQ(warnings(), c.warning.isEmpty() ? QStringList{} : QStringList{c.warning});
        for (const auto& [field, value] : c.expected) {
            const QVariant actual = plate(field);
            // Null is tested separately because a null value and an empty string both turn into
            // empty text, and comparing texts would let one pass for the other.
            if (value.isNull())
                EXPECT_TRUE(actual.isNull()) << field << " = " << actual.toString().toStdString();
            else
                EXPECT_EQ(actual.toString(), value.toString()) << field;
        }
        // Drops the row, accepted or not, so that the next click on the include button starts
        // clean and nothing gets posted.
        screen->tabParametros->qryParametroPlaca.cancel();
    }
}

// Through the cell editor, as the user types: the mask's space is stored and letters go upper case.
TEST_F(ParametrosTest, PlateIsTypedThroughTheMaskInUpperCase) {
    open();
    screen->tabParametros->PageControl2->setCurrentWidget(screen->tabParametros->tabPlacas);
    screen->resize(1200, 600);
    screen->tabParametros->btnIncluirPlaca->click();
    auto* grid = screen->tabParametros->cxGridPlacasDBBandedTV;
    // The plate table is empty, so the new row is the only one and has index 0.
    const QModelIndex cell = grid->model()->index(0, grid->columnOfField(QStringLiteral("PLACA")));
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The view hands back the editor that `edit()` just opened for this cell. A null result means
    // no editing started, or that the editor is not a line edit, and the test cannot go on.
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // Clearing a masked line edit leaves its fixed characters in place, so the cursor goes to the
    // start to make the first key fall in the first position.
    editor->home(false);
    // Seven keys, lower case and without the space: the mask supplies the space and the column the
    // capitals, which gives "ABC 1D23".
    QTest::keyClicks(editor, QStringLiteral("abc1d23"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates commit on Return through a queued call, so the event loop has to run
    // once before the dataset can hold the value.
    QApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(plate("PLACA").toString(), QStringLiteral("ABC 1D23"));
    EXPECT_EQ(plate("CODIGO_EQUIPAMENTO").toInt(), 10) << "validated on the way in";
}

TEST_F(ParametrosTest, AccountFollowsTheConnectionsCompanyNotTheScreens) {
    // Turns the fixture's usual case around: as company 2, account 3.1.1 is refused and 3.1.3
    // accepted, the opposite of the case table. It is set before the screen is built, so the
    // company is already in place when the tab opens.
    data->connection().setCompany(2);
    open();
    screen->tabParametros->btnIncluirPlaca->click();
    EXPECT_FALSE(
        type(screen->tabParametros->cxGridPlacasDBBandedTV, "CONTA_CONTABIL", QStringLiteral("3.1.1")));
    EXPECT_EQ(errors, QStringList{kContaNaoLocalizada});
    errors.clear();
    // The refused entry must not block the row: the same cell takes a valid account right after,
    // and the visible classification 3.1.3 is resolved to code 902.
    EXPECT_TRUE(
        type(screen->tabParametros->cxGridPlacasDBBandedTV, "CONTA_CONTABIL", QStringLiteral("3.1.3")));
    EXPECT_EQ(plate("CODIGO_CONTA_CONTABIL").toInt(), 902);
    // Emptying the cell clears the account and what came with it.
    EXPECT_TRUE(type(screen->tabParametros->cxGridPlacasDBBandedTV, "CONTA_CONTABIL", QString()));
    for (const char* field :
         {"CONTA_CONTABIL", "CODIGO_CONTA_CONTABIL", "DESCRICAO_CONTA_CONTABIL", "POSSUI_CENTRO_CUSTO"})
        EXPECT_TRUE(plate(field).isNull()) << field;
}

// PLACA and PLACA_PARA both write the row's cost object, so the order of typing matters. The
// sequence is 501 from the plate, 502 from the target, then 501 again when the plate is confirmed
// once more.
TEST_F(ParametrosTest, TheLastValidatedPlateDecidesTheCostObject) {
    open();
    screen->tabParametros->btnIncluirPlaca->click();
    auto* grid = screen->tabParametros->cxGridPlacasDBBandedTV;
    ASSERT_TRUE(type(grid, "PLACA", QStringLiteral("ABC 1D23")));
    ASSERT_TRUE(type(grid, "PLACA_PARA", QStringLiteral("XYZ 9K88")));
    EXPECT_EQ(plate("CODIGO_OBJETO_CUSTO").toInt(), 502);
    EXPECT_EQ(plate("CODIGO_OBJETO_CUSTO_VEICULO").toInt(), 501) << "the plate's own vehicle keeps its";
    // The same plate is typed again on purpose. The value does not change, yet the validation has
    // to run and take the cost object back from the target, whose vehicle 11 stays.
    ASSERT_TRUE(type(grid, "PLACA", QStringLiteral("ABC 1D23")));
    EXPECT_EQ(plate("CODIGO_OBJETO_CUSTO").toInt(), 501);
    EXPECT_EQ(plate("CODIGO_EQUIPAMENTO_PARA").toInt(), 11);
    // Emptying the target clears its vehicle and the row's cost object.
    ASSERT_TRUE(type(grid, "PLACA_PARA", QString()));
    // The cost object is cleared even though the plate had set it last, and it does not fall back
    // to the plate's own. Only the plate's vehicle, 10, survives.
    EXPECT_TRUE(plate("CODIGO_EQUIPAMENTO_PARA").isNull());
    EXPECT_TRUE(plate("CODIGO_OBJETO_CUSTO").isNull());
    EXPECT_EQ(plate("CODIGO_EQUIPAMENTO").toInt(), 10);
}

// Each save rule in turn, on a new row given everything up to the missing piece.
TEST_F(ParametrosTest, SaveRulesStopTheSaveInOrder) {
    // One set of typed values and the message that must stop the save.
    struct Rule {
        QStringList given; // field=value typed in this order
        QString message;
    };
    // The second rule has material and account but no plate and still gets the plate message,
    // which fixes the order of the checks. In the last one the unknown plate NOP 0A00 brings no
    // cost object while account 3.1.1 asks for one, so all earlier rules pass and the fourth
    // message appears.
    const QList<Rule> rules{
        {{}, kPlacaObrigatoria},
        {{"CODIGO_MATERIAL=1001", "CONTA_CONTABIL=3.1.2"}, kPlacaObrigatoria},
        {{"PLACA=ABC 1D23"}, kMaterialObrigatorio},
        {{"PLACA=ABC 1D23", "CODIGO_MATERIAL=1001"}, kContaObrigatoria},
        {{"PLACA=NOP 0A00", "CODIGO_MATERIAL=1001", "CONTA_CONTABIL=3.1.1"}, kExigeObjetoCusto},
    };
    open();
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.given.join(QLatin1Char(',')).toStdString());
        boxes.clear();
        screen->tabParametros->btnIncluirPlaca->click();
        for (const QString& given : rule.given) {
            // Splits at the equals sign: "PLACA=ABC 1D23" gives the field "PLACA" here and the
            // value "ABC 1D23" from the second section on.
            const QString field = given.section(QLatin1Char('='), 0, 0);
            // The Latin-1 copy is a temporary that lives until the end of the full expression, so
            // the pointer handed to the helper stays valid during the call and must not be kept
            // beyond it.
            ASSERT_TRUE(type(screen->tabParametros->cxGridPlacasDBBandedTV, field.toLatin1().constData(),
                             given.section(QLatin1Char('='), 1)));
        }
        screen->tabParametros->btnGravarConfiguracao->click();
        // Exactly one box, even for the empty row that breaks several rules: the save stops at the
        // first one.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().at(0).kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown().at(0).text, rule.message);
        EXPECT_EQ(screen->tabParametros->qryParametroPlaca.state(), DataSetState::Insert)
            << "the row stays with its values";
        // A refused save must not wipe what was entered, so the typed values are read back from
        // the row that is still being inserted.
        for (const QString& given : rule.given) {
            if (!given.startsWith(QLatin1String("CONTA"))) {
                EXPECT_EQ(plate(given.section(QLatin1Char('='), 0, 0).toLatin1().constData()).toString(),
                          given.section(QLatin1Char('='), 1));
            }
        }
        screen->tabParametros->qryParametroPlaca.cancel();
    }
    // Counted after the whole loop: none of the refused saves let a row through to the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\"")),
              QStringLiteral("0"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ParametrosTest, CostObjectIsRequiredOnlyWhenTheAccountAsksForIt) {
    open();
    auto* grid = screen->tabParametros->cxGridPlacasDBBandedTV;
    // An unknown plate brings no cost object; this account asks for one.
    screen->tabParametros->btnIncluirPlaca->click();
    ASSERT_TRUE(type(grid, "PLACA", QStringLiteral("NOP 0A00")));
    ASSERT_TRUE(type(grid, "CODIGO_MATERIAL", QStringLiteral("1001")));
    ASSERT_TRUE(type(grid, "CONTA_CONTABIL", QStringLiteral("3.1.1")));
    screen->tabParametros->btnGravarConfiguracao->click();
    // Plate, material and account are present, so the missing cost object is the only thing left
    // to complain about.
    EXPECT_EQ(boxes.texts(), QStringList{kExigeObjetoCusto});
    // The same row is completed and saved again, which shows that a refusal leaves it fit to be
    // corrected. The cost object comes from the user here and not from a vehicle.
    ASSERT_TRUE(type(grid, "CODIGO_OBJETO_CUSTO", QStringLiteral("501")));
    screen->tabParametros->btnGravarConfiguracao->click();
    EXPECT_EQ(screen->tabParametros->qryParametroPlaca.state(), DataSetState::Browse);
    // The key is read after the save, while the stored row is still current, and it ties the query
    // below to that row. The row is expected to hold account code 900 and not the classification
    // 3.1.1 that was typed.
    const double id =
        screen->tabParametros->qryParametroPlaca.fieldByName(QStringLiteral("ID_PARAMETRO_PLACA_EPTA"))
            .asFloat();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PLACA || '|' || CODIGO_MATERIAL || '|' || CODIGO_CONTA_CONTABIL || '|' "
                              "|| CODIGO_OBJETO_CUSTO FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" WHERE "
                              "ID_PARAMETRO_PLACA_EPTA = %1")
                   .arg(id)),
        QStringLiteral("NOP 0A00|1001|900|501"));
    EXPECT_FALSE(screen->tabParametros->qryParametroPlaca.updatesPending());

    // An account that does not ask for one saves without it.
    boxes.clear();
    screen->tabParametros->btnIncluirPlaca->click();
    // Vehicle 12 is known but has no cost object, so the column stays empty without any further
    // step, and account 3.1.2 lets that pass.
    ASSERT_TRUE(type(grid, "PLACA", QStringLiteral("QWE 4R56")));
    ASSERT_TRUE(type(grid, "CODIGO_MATERIAL", QStringLiteral("1001")));
    ASSERT_TRUE(type(grid, "CONTA_CONTABIL", QStringLiteral("3.1.2")));
    screen->tabParametros->btnGravarConfiguracao->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    // Of the two rows stored by now, the first has cost object 501, so just this second one is
    // counted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" WHERE "
                                    "CODIGO_OBJETO_CUSTO IS NULL")),
              QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Goes through three outcomes in turn: a delete stopped by a save rule, one declined by the user
// and one confirmed. Two rows are seeded so that the confirmed delete can be seen to take one and
// leave the other.
TEST_F(ParametrosTest, DeletingAPlateRow) {
    data->plateParameter({.plate = QStringLiteral("ABC 1D23"), .material = 1001, .account = 901});
    data->plateParameter({.plate = QStringLiteral("QWE 4R56"), .material = 1001, .account = 901});
    open();
    const auto count = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\""));
    };
    // An edit that breaks a save rule stops the delete with that rule's message.
    screen->tabParametros->btnAlterarPlaca->click();
    // Emptying the cell is accepted by the validation, which also clears the material's name. Only
    // the save rule objects to the missing material.
    ASSERT_TRUE(type(screen->tabParametros->cxGridPlacasDBBandedTV, "CODIGO_MATERIAL", QString()));
    EXPECT_TRUE(plate("NOME").isNull());
    // The reply is scripted before the click, since the confirmation is asked and answered while
    // the click is still running.
    boxes.answer(mrYes);
    screen->tabParametros->btnExcluirPlaca->click();
    // The order of the two texts matters: the confirmation comes first, and the rule's message
    // appears only after the user has said yes. The row stays in edit and both rows remain in the
    // table.
    ASSERT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Confirma exclusão da placa?"), kMaterialObrigatorio}));
    EXPECT_EQ(boxes.shown().at(0).kind, BoxKind::Confirmation);
    EXPECT_EQ(count(), QStringLiteral("2"));
    EXPECT_EQ(screen->tabParametros->qryParametroPlaca.state(), DataSetState::Edit);
    // Puts the material back, so the deletes below start from a valid row that is not being
    // edited.
    screen->tabParametros->qryParametroPlaca.cancel();

    // No keeps the row.
    boxes.clear();
    boxes.answer(mrNo);
    screen->tabParametros->btnExcluirPlaca->click();
    EXPECT_EQ(count(), QStringLiteral("2"));

    // Yes deletes it at once.
    const QString placa = plate("PLACA").toString();
    boxes.answer(mrYes);
    screen->tabParametros->btnExcluirPlaca->click();
    EXPECT_EQ(count(), QStringLiteral("1"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" WHERE PLACA = '%1'")
                   .arg(placa)),
        QStringLiteral("0"));
    // No row is chosen in between: the delete must leave the remaining row current, or this second
    // click would have nothing to act on.
    boxes.answer(mrYes);
    screen->tabParametros->btnExcluirPlaca->click();
    EXPECT_EQ(count(), QStringLiteral("0"));
    // With the last row gone the buttons return to their empty-table state, without the tab being
    // reopened.
    EXPECT_FALSE(screen->tabParametros->btnExcluirPlaca->isEnabled());
    EXPECT_FALSE(screen->tabParametros->btnAlterarPlaca->isEnabled());
    EXPECT_TRUE(screen->tabParametros->btnIncluirPlaca->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ParametrosTest, NewPlateRowsTakeTheirKeyFromTheSequence) {
    open();
    // Uses up one value of the sequence, so the new row must hold the one after it. The key is
    // there as soon as the row is included, before any save.
    const double next =
        scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_PARAMETRO_PLACA_EPTA')")).toDouble();
    screen->tabParametros->btnIncluirPlaca->click();
    EXPECT_EQ(plate("ID_PARAMETRO_PLACA_EPTA").toDouble(), next + 1);
}

TEST_F(ParametrosTest, ProductMappingValidationStoresTheRowAtOnce) {
    open();
    auto& q = screen->tabParametros->qryDeParaProdutos;
    // Product 002 is the one seeded without a target material. `locate` also makes it the current
    // row, which is the row the typing helper writes to.
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_MATERIAL_DE"), QStringLiteral("002")));
    auto* grid = screen->tabParametros->cxGridDeParaProdutosDBBandedTV;
    // Material 1003 exists, and product 003 is even mapped to it, but a withdrawn material may not
    // be entered anew.
    EXPECT_FALSE(type(grid, "CODIGO_MATERIAL_PARA", QStringLiteral("1003"))) << "withdrawn material";
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "Operação não permitida! Material não localizado. Por favor verifique")});
    errors.clear();
    EXPECT_TRUE(type(grid, "CODIGO_MATERIAL_PARA", QStringLiteral("1002")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // No save button is pressed: an accepted value posts the row by itself, so the dataset is
    // already back in browse and the table holds 1002.
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_PARA")).asString(),
              QStringLiteral("GASOLINA COMUM"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CODIGO_MATERIAL_PARA FROM \"VELDA_FRO.MATERIAL_DE_PARA_EPTA\" WHERE "
                              "CODIGO_MATERIAL_DE = '002'")),
        QStringLiteral("1002"));
    EXPECT_FALSE(q.updatesPending());
    // Emptying the cell clears the name.
    EXPECT_TRUE(type(grid, "CODIGO_MATERIAL_PARA", QString()));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_PARA")).isNull());
}

TEST_F(ParametrosTest, SearchesPickThroughTheDialog) {
    installSearch();
    open();
    // Runs one search: it arms the driver, lets `click` open the dialog, and types the text from
    // inside the modal loop. The driver must exist before the click, because the click does not
    // return until the dialog has closed.
    const auto pick = [&](const QString& text, const std::function<void()>& click) {
        ModalDriver driver(
            [&](QWidget*) {
                // Keyboard focus takes effect only in an active window, so the dialog is activated
                // and waited for before the search field is given the focus.
                search->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(search));
                search->Word_Search->setFocus();
                search->Word_Search->setText(text);
                QTest::keyClick(search->Word_Search, Qt::Key_Return);
                // If Return did not close the dialog, it is cancelled here. Without this the modal
                // loop would stay open and the click would not return; the search for "nada disso"
                // at the end counts on it.
                if (search->isVisible())
                    search->B_Cancela->click();
            },
            QStringLiteral("F_PesquisaGlobal5"));
        click();
        // Shows that the dialog really opened. A button that did nothing would otherwise go
        // unnoticed wherever the expected value was already there.
        EXPECT_TRUE(driver.acted());
        EXPECT_FALSE(driver.timedOut());
    };
    // The product mapping's button: the row is stored with the material chosen.
    auto& mapping = screen->tabParametros->qryDeParaProdutos;
    ASSERT_TRUE(mapping.locate(QStringLiteral("CODIGO_MATERIAL_DE"), QStringLiteral("002")));
    auto* products = screen->tabParametros->cxGridDeParaProdutosDBBandedTV;
    // The signal is emitted as if the button inside the cell had been pressed. It carries only the
    // column; the row is the dataset's current one, set by the `locate` above.
    pick(QStringLiteral("GASOLINA"), [&] {
        emit products->cellButtonClicked(products->columnOfField(QStringLiteral("CODIGO_MATERIAL_PARA")));
    });
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CODIGO_MATERIAL_PARA FROM \"VELDA_FRO.MATERIAL_DE_PARA_EPTA\" WHERE "
                              "CODIGO_MATERIAL_DE = '002'")),
        QStringLiteral("1002"));
    EXPECT_EQ(mapping.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_PARA")).asString(),
              QStringLiteral("GASOLINA COMUM"));

    // The plate grid's buttons: the vehicle alone, the account through its validation.
    screen->tabParametros->btnIncluirPlaca->click();
    auto* plates = screen->tabParametros->cxGridPlacasDBBandedTV;
    // Gives the row vehicle 10 and cost object 501 first, so the checks after the search can tell
    // what it changed and what it left alone.
    ASSERT_TRUE(type(plates, "PLACA", QStringLiteral("ABC 1D23")));
    // "QWE" finds vehicle 12 by its plate. Only the vehicle code is taken over, unlike typing a
    // plate, which also sets the cost object.
    pick(QStringLiteral("QWE"), [&] {
        emit plates->cellButtonClicked(plates->columnOfField(QStringLiteral("CODIGO_EQUIPAMENTO")));
    });
    EXPECT_EQ(plate("CODIGO_EQUIPAMENTO").toInt(), 12);
    EXPECT_EQ(plate("PLACA").toString(), QStringLiteral("ABC 1D23")) << "the plate stays";
    EXPECT_EQ(plate("CODIGO_OBJETO_CUSTO").toInt(), 501) << "the cost object stays";
    // The account list offers the leaves of company 1 (the branch's head office) by classification.
    pick(QStringLiteral("3.1.2"),
         [&] { emit plates->cellButtonClicked(plates->columnOfField(QStringLiteral("CONTA_CONTABIL"))); });
    EXPECT_EQ(plate("CODIGO_CONTA_CONTABIL").toInt(), 901);
    EXPECT_EQ(plate("CONTA_CONTABIL").toString(), QStringLiteral("3.1.2"));
    // Only materials some product is consumed as are offered: "ÓLEO" finds only the mapped, available one.
    pick(QStringLiteral("ÓLEO"),
         [&] { emit plates->cellButtonClicked(plates->columnOfField(QStringLiteral("CODIGO_MATERIAL"))); });
    EXPECT_EQ(plate("CODIGO_MATERIAL").toInt(), 1001);
    EXPECT_EQ(plate("NOME").toString(), QStringLiteral("ÓLEO DIESEL S10"));
    // Replaces the 501 that came with the plate by 502 and brings the description along.
    pick(QStringLiteral("PESADA"), [&] {
        emit plates->cellButtonClicked(plates->columnOfField(QStringLiteral("CODIGO_OBJETO_CUSTO")));
    });
    EXPECT_EQ(plate("CODIGO_OBJETO_CUSTO").toInt(), 502);
    EXPECT_EQ(plate("DESC_OBJETO_CUSTO").toString(), QStringLiteral("FROTA PESADA"));

    // The movement type, while the settings are edited.
    screen->tabParametros->btnGravarConfiguracao
        ->click(); // stores the plate row, then the settings leave edit
    // The click before this one stored everything and returned the button to its editing mode, so
    // a second click is needed to open the settings again.
    screen->tabParametros->btnGravarConfiguracao->click();
    // The search button for the movement type is enabled only during an edit, so going on without
    // one would wait for a dialog that does not open.
    ASSERT_TRUE(screen->tabParametros->qryParametros.isEditing());
    pick(QStringLiteral("EPTA"), [&] { screen->tabParametros->btnTipoMovimentacaoREQ->click(); });
    EXPECT_EQ(screen->tabParametros->qryParametros.fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ"))
                  .asString(),
              QStringLiteral("10"));
    EXPECT_EQ(screen->tabParametros->txtTipoMovimentacaoREQ->text(), QStringLiteral("REQUISIÇÃO EPTA"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // A cancelled search changes nothing.
    pick(QStringLiteral("nada disso"), [&] { screen->tabParametros->btnTipoMovimentacaoREQ->click(); });
    // The 10 chosen by the previous search must still be there; a cancelled dialog must not clear
    // the field.
    EXPECT_EQ(screen->tabParametros->qryParametros.fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ"))
                  .asString(),
              QStringLiteral("10"));
}

// Besides saving the pictures it checks what they show, so an empty or cut-off grid fails the test
// instead of producing a useless image.
TEST_F(ParametrosTest, Screenshots) {
    data->settings(10, QStringLiteral("/srv/epta"));
    // The row is seeded complete, with vehicle, cost object and target, so that the picture shows
    // both bands filled.
    data->plateParameter({.plate = QStringLiteral("ABC 1D23"),
                          .material = 1001,
                          .account = 900,
                          .costObject = 501,
                          .vehicle = 10,
                          .targetPlate = QStringLiteral("XYZ 9K88"),
                          .targetVehicle = 11});
    open();
    screen->resize(1200, 600);
    // Lets the resize and the layout take effect before positions are measured and the picture is
    // taken.
    QApplication::processEvents();
    // What each picture shows: the page's grid, whole inside the window, with its rows.
    auto shown = [&](platform::widgets::DbGrid* grid) {
        EXPECT_TRUE(grid->isVisible());
        // The grid sits several parents deep, so its corner is first mapped into the screen's
        // coordinates; only then can its rectangle be compared with the window's.
        EXPECT_TRUE(screen->rect().contains(QRect(grid->mapTo(screen.get(), QPoint(0, 0)), grid->size())));
    };
    auto* tab = screen->tabParametros;
    EXPECT_EQ(tab->PageControl2->currentWidget(), tab->tabDeParaProdutos);
    shown(tab->cxGridDeParaProdutosDBBandedTV);
    // The three product mappings from `SetUp`, including product 002, which has no target material
    // and must still be listed.
    EXPECT_EQ(tab->cxGridDeParaProdutosDBBandedTV->model()->rowCount(), 3);
    // An empty result counts as a picture that was not saved.
    EXPECT_FALSE(testsupport::saveScreenshot(screen.get(), QStringLiteral("F_IntegracaoEPTA_DeParaProdutos"))
                     .isEmpty());
    screen->tabParametros->PageControl2->setCurrentWidget(screen->tabParametros->tabPlacas);
    QApplication::processEvents();
    shown(tab->cxGridPlacasDBBandedTV);
    // Makes sure the page really changed, or the second picture could repeat the first.
    EXPECT_FALSE(tab->cxGridDeParaProdutosDBBandedTV->isVisible());
    auto* plates = tab->cxGridPlacasDBBandedTV;
    ASSERT_EQ(plates->model()->rowCount(), 1);
    EXPECT_EQ(plates->model()->index(0, plates->columnOfField(QStringLiteral("PLACA"))).data().toString(),
              QStringLiteral("ABC 1D23"));
    EXPECT_FALSE(
        testsupport::saveScreenshot(screen.get(), QStringLiteral("F_IntegracaoEPTA_Placas")).isEmpty());
}

} // namespace
