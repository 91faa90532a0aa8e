/*
 * Edits the integration's parameters: one settings row at the top, and below it a grid that maps
 * products and a grid of plates. The three datasets cache their updates and apply them in their
 * afterPost handlers, so posting a row is what stores it. A typed cell value goes to
 * ParameterRules, and responder turns the answer into field writes and a verdict for the grid; the
 * search buttons put their choice into the same rows. Starting to edit a plate also puts the
 * settings into edit, and btnGravarConfiguracaoClick then posts both, the plate first.
 */
#include "ParametrosTab.h"

#include "EptaWidgets.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/ParameterRules.h"
#include "framework/FrameworkObjects.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/Default2.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/GeneralError.h"
#include "shared/SharedRoutines.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace epta {

using platform::db::Field;
using platform::db::Query;
using platform::widgets::CellValidation;
using platform::widgets::GridBand;
using platform::widgets::GridColumn;
using platform::widgets::guarded;
using platform::widgets::SpeedButton;

namespace {

const QString kCodigoTipoMovimentacao = QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ");

// Sets a field, putting the row in edit first when the value really changes.
void definir(Query& query, const QString& field, const QVariant& value) {
    // The null state is compared apart from the value, so a change between null and an empty value
    // that compares equal still counts. An unchanged value leaves the row out of edit; for a plate
    // row, going into edit would unlock the settings as well.
    Field& f = query.fieldByName(field);
    if (f.value() == value && f.value().isNull() == value.isNull())
        return;
    if (!query.isEditing())
        query.edit();
    f.setValue(value);
}

// Shows the rules' answer to a typed value as the grid expects it: a warning before the row is touched, an
// error after (the grid shows a refusal's message).
CellValidation responder(Query& query, const ParameterRules::CellAnswer& answer) {
    using Outcome = ParameterRules::CellAnswer::Outcome;
    if (answer.outcome == Outcome::Warned)
        platform::widgets::MessageBoxes::warning(answer.message);
    // The writes are applied whatever the outcome, a refusal included, so a rule that wants the
    // row left alone has to return none.
    for (const ParameterRules::FieldWrite& write : answer.writes)
        definir(query, write.field, write.value);
    switch (answer.outcome) {
    case Outcome::Refused:
        return CellValidation::refuse(answer.message);
    case Outcome::Warned:
        // Refused without a text, because the message box above has already shown it.
        return CellValidation::refuse();
    case Outcome::Cleared:
    case Outcome::Accepted:
        break;
    }
    return CellValidation::accept();
}

// Opens the shared search window on `sql` and returns the chosen value. Callers take a null result
// as nothing chosen and leave their row untouched. It throws when there is no search window, so it
// should run inside a guarded handler, as its callers here do.
QVariant pesquisar(const QString& sql) {
    framework::TF_PesquisaGlobal5* pesquisa = framework::F_PesquisaGlobal5();
    if (!pesquisa)
        throw shared::GeneralError(QStringLiteral("A janela de pesquisa não está disponível."));
    return pesquisa->Open(sql, 1, 2, 3, framework::pgWordSearch, QString());
}

// Puts `query` into edit, or appends its first row when it has none; nothing when it already edits.
void editarOuIncluir(Query& query) {
    if (query.isEditing())
        return;
    // On the settings and plates datasets, append also runs the afterInsert handler, which gives
    // the new row its key.
    if (query.isEmpty())
        query.append();
    else
        query.edit();
}

GridColumn coluna(const char* field, const char* title, bool readOnly, bool button = false) {
    return gridColumn(field, title, {.readOnly = readOnly, .button = button});
}

// Serves PLACA and PLACA_PARA alike, so both plates are typed with the same mask and in capitals.
GridColumn colunaPlaca(const char* field) {
    GridColumn c = coluna(field, "Placa", false);
    c.inputMask = QStringLiteral("AAA\\ 0A00;1; ");
    c.upperCase = true;
    return c;
}

} // namespace

// Sets up the datasets, then the controls bound to them, then the dataset handlers and the
// signals, and locks the settings at the end. The handlers work on buttons and edits, so those
// must exist before the handlers are assigned. No dataset is opened here; reopen does that.
ParametrosTab::ParametrosTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tabParametros"));
    const auto dataSource = [this](Query& query, const QString& name) {
        auto* source = new platform::db::DataSource(this);
        source->setObjectName(name);
        source->setDataSet(&query);
        return source;
    };
    qryParametros.setName(QStringLiteral("qryParametros"));
    qryParametros.sql().setLines(EptaStatements::parametros());
    updParametros.insertSql().setLines(EptaStatements::parametrosInsert());
    updParametros.modifySql().setLines(EptaStatements::parametrosModify());
    qryParametros.setUpdateObject(&updParametros);
    // With cached updates a post only keeps the change in the dataset. It goes to the database
    // when the afterPost handler calls applyUpdates, which uses the statements of the update
    // object.
    qryParametros.setCachedUpdates(true);
    dsParametros = dataSource(qryParametros, QStringLiteral("dsParametros"));
    qryDeParaProdutos.setName(QStringLiteral("qryDeParaProdutos"));
    qryDeParaProdutos.sql().setLines(EptaStatements::deParaProdutos());
    // Only a modify statement: this tab changes existing mapping rows and neither adds nor deletes
    // any.
    updDeParaProdutos.modifySql().setLines(EptaStatements::deParaProdutosModify());
    qryDeParaProdutos.setUpdateObject(&updDeParaProdutos);
    qryDeParaProdutos.setCachedUpdates(true);
    dsDeParaProdutos = dataSource(qryDeParaProdutos, QStringLiteral("dsDeParaProdutos"));
    qryParametroPlaca.setName(QStringLiteral("qryParametroPlaca"));
    qryParametroPlaca.sql().setLines(EptaStatements::parametroPlaca());
    updParametroPlaca.insertSql().setLines(EptaStatements::parametroPlacaInsert());
    updParametroPlaca.modifySql().setLines(EptaStatements::parametroPlacaModify());
    // Of the three datasets only the plates have a delete statement, used by btnExcluirPlacaClick.
    updParametroPlaca.deleteSql().setLines(EptaStatements::parametroPlacaDelete());
    qryParametroPlaca.setUpdateObject(&updParametroPlaca);
    qryParametroPlaca.setCachedUpdates(true);
    dsParametroPlaca = dataSource(qryParametroPlaca, QStringLiteral("dsParametroPlaca"));

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    tabDeParaProdutos = new QWidget(PageControl2);
    tabDeParaProdutos->setObjectName(QStringLiteral("tabDeParaProdutos"));
    tabPlacas = new QWidget(PageControl2);
    tabPlacas->setObjectName(QStringLiteral("tabPlacas"));
    PageControl2->addTab(tabDeParaProdutos, QStringLiteral("De Para (Produtos)"));
    PageControl2->addTab(tabPlacas, QStringLiteral("Placas"));

    PanelParametros = new QWidget(this);
    PanelParametros->setObjectName(QStringLiteral("PanelParametros"));
    auto* panel = new QGridLayout(PanelParametros);
    panel->setContentsMargins(8, 4, 8, 4);
    panel->addWidget(new QLabel(QStringLiteral("Tipo Movimentação"), PanelParametros), 0, 0);
    edtTipoMovimentacaoREQ = new platform::widgets::DbEdit(PanelParametros);
    edtTipoMovimentacaoREQ->setObjectName(QStringLiteral("edtTipoMovimentacaoREQ"));
    edtTipoMovimentacaoREQ->setDataSource(dsParametros);
    edtTipoMovimentacaoREQ->setDataField(kCodigoTipoMovimentacao);
    edtTipoMovimentacaoREQ->setFixedWidth(80);
    panel->addWidget(edtTipoMovimentacaoREQ, 0, 1);
    btnTipoMovimentacaoREQ = new SpeedButton(PanelParametros);
    btnTipoMovimentacaoREQ->setObjectName(QStringLiteral("btnTipoMovimentacaoREQ"));
    btnTipoMovimentacaoREQ->setGlyph(SpeedButton::standardGlyph(SpeedButton::Picture::Search));
    btnTipoMovimentacaoREQ->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnTipoMovimentacaoREQ->setFixedSize(24, 24);
    panel->addWidget(btnTipoMovimentacaoREQ, 0, 2);
    txtTipoMovimentacaoREQ = new platform::widgets::DbText(PanelParametros);
    txtTipoMovimentacaoREQ->setObjectName(QStringLiteral("txtTipoMovimentacaoREQ"));
    txtTipoMovimentacaoREQ->setDataSource(dsParametros);
    txtTipoMovimentacaoREQ->setDataField(QStringLiteral("DESCRICAO_TIPO_MOVIMENTACAO"));
    QFont bold = txtTipoMovimentacaoREQ->font();
    bold.setBold(true);
    txtTipoMovimentacaoREQ->setFont(bold);
    QPalette navy = txtTipoMovimentacaoREQ->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    txtTipoMovimentacaoREQ->setPalette(navy);
    panel->addWidget(txtTipoMovimentacaoREQ, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("Caminho Arquivo"), PanelParametros), 1, 0);
    edtCaminhoArquivo = new platform::widgets::DbEdit(PanelParametros);
    edtCaminhoArquivo->setObjectName(QStringLiteral("edtCaminhoArquivo"));
    edtCaminhoArquivo->setDataSource(dsParametros);
    edtCaminhoArquivo->setDataField(QStringLiteral("CAMINHO_ARQUIVO_EPTA"));
    panel->addWidget(edtCaminhoArquivo, 1, 1, 1, 3);
    btnGravarConfiguracao = new SpeedButton(QStringLiteral("&Editar"), PanelParametros);
    btnGravarConfiguracao->setObjectName(QStringLiteral("btnGravarConfiguracao"));
    btnGravarConfiguracao->setHint(QStringLiteral("Gravar Alterações nas Configurações"));
    btnGravarConfiguracao->setGlyph(SpeedButton::standardGlyph(SpeedButton::Picture::Save));
    btnGravarConfiguracao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    panel->addWidget(btnGravarConfiguracao, 0, 4, 2, 1);
    panel->setColumnStretch(3, 1);

    // The product mapping: only the target material is written.
    cxGridDeParaProdutosDBBandedTV = new platform::widgets::DbBandedGrid(tabDeParaProdutos);
    cxGridDeParaProdutosDBBandedTV->setObjectName(QStringLiteral("cxGridDeParaProdutosDBBandedTV"));
    GridColumn idDePara = coluna("ID_MATERIAL_DE_PARA_EPTA", "Id", true);
    // Hidden, so the two bands below count four columns although the list holds five.
    idDePara.visible = false;
    cxGridDeParaProdutosDBBandedTV->setColumns({
        coluna("CODIGO_MATERIAL_DE", "Código", true),
        coluna("DESCRICAO_MATERIAL_DE", "Descrição", true),
        coluna("CODIGO_MATERIAL_PARA", "Código", false, true),
        coluna("DESCRICAO_MATERIAL_PARA", "Descrição", true),
        idDePara,
    });
    cxGridDeParaProdutosDBBandedTV->setBands(
        {GridBand{QStringLiteral("De"), 2}, GridBand{QStringLiteral("Para"), 2}});
    cxGridDeParaProdutosDBBandedTV->setDataSource(dsDeParaProdutos);
    platform::widgets::applyDefault2(cxGridDeParaProdutosDBBandedTV);
    auto* productsLayout = new QVBoxLayout(tabDeParaProdutos);
    productsLayout->addWidget(cxGridDeParaProdutosDBBandedTV);

    cxGridPlacasDBBandedTV = new platform::widgets::DbBandedGrid(tabPlacas);
    cxGridPlacasDBBandedTV->setObjectName(QStringLiteral("cxGridPlacasDBBandedTV"));
    // Widths only set the proportions: the grid shares its width among the columns.
    const QList<QPair<GridColumn, int>> plateColumns{
        {colunaPlaca("PLACA"), 80},
        {coluna("CODIGO_MATERIAL", "Material", false, true), 70},
        {coluna("NOME", "Descrição", true), 140},
        {coluna("CODIGO_EQUIPAMENTO", "Veículo", false, true), 60},
        {coluna("CODIGO_OBJETO_CUSTO_VEICULO", "Obj. Custo", true), 65},
        {coluna("DESC_OBJETO_CUSTO_VEICULO", "Descrição", true), 120},
        {coluna("CONTA_CONTABIL", "Conta Contábil", false, true), 90},
        {coluna("DESCRICAO_CONTA_CONTABIL", "Descrição", true), 140},
        {colunaPlaca("PLACA_PARA"), 80},
        {coluna("CODIGO_EQUIPAMENTO_PARA", "Veículo", false), 60},
        {coluna("CODIGO_OBJETO_CUSTO", "Obj. Custo", false, true), 65},
        {coluna("DESC_OBJETO_CUSTO", "Descrição", true), 120},
    };
    QList<GridColumn> plateGridColumns;
    // The structured binding copies the pair, so setting the width changes the copy and not the
    // constant list.
    for (auto [column, width] : plateColumns) {
        column.width = width;
        plateGridColumns << column;
    }
    cxGridPlacasDBBandedTV->setColumns(plateGridColumns);
    // The bands count columns from the left: the first six end with DESC_OBJETO_CUSTO_VEICULO, and
    // the other six start at CONTA_CONTABIL. A column moved across that border changes its band.
    cxGridPlacasDBBandedTV->setBands(
        {GridBand{QStringLiteral("De Veículo"), 6}, GridBand{QStringLiteral("Para Veículo"), 6}});
    cxGridPlacasDBBandedTV->setDataSource(dsParametroPlaca);
    platform::widgets::applyDefault2(cxGridPlacasDBBandedTV);
    btnIncluirPlaca = sideButton(tabPlacas, QStringLiteral("btnIncluirPlaca"),
                                 QStringLiteral("Incluir Placa"), SpeedButton::Picture::New);
    btnAlterarPlaca = sideButton(tabPlacas, QStringLiteral("btnAlterarPlaca"), QStringLiteral("Altera Placa"),
                                 SpeedButton::Picture::Edit);
    btnExcluirPlaca = sideButton(tabPlacas, QStringLiteral("btnExcluirPlaca"),
                                 QStringLiteral("Excluir Placa"), SpeedButton::Picture::Delete);
    for (SpeedButton* button : {btnIncluirPlaca, btnAlterarPlaca, btnExcluirPlaca})
        button->setAutoRaise(true);
    // There is no plate row yet; qryParametroPlacaAfterScroll enables both buttons once the opened
    // list has one.
    btnAlterarPlaca->setEnabled(false);
    btnExcluirPlaca->setEnabled(false);
    auto* platesLayout = new QHBoxLayout(tabPlacas);
    platesLayout->addWidget(cxGridPlacasDBBandedTV, 1);
    auto* plateButtons = new QVBoxLayout();
    plateButtons->addWidget(btnIncluirPlaca);
    plateButtons->addWidget(btnAlterarPlaca);
    plateButtons->addWidget(btnExcluirPlaca);
    plateButtons->addStretch(1);
    platesLayout->addLayout(plateButtons);

    auto* parametersLayout = new QVBoxLayout(this);
    parametersLayout->addWidget(PanelParametros);
    parametersLayout->addWidget(PageControl2, 1);

    // Dataset events.
    qryParametros.afterOpen = [this](Query& q) { qryParametrosAfterOpen(q); };
    qryParametros.afterInsert = [this](Query& q) { qryParametrosAfterInsert(q); };
    qryParametros.afterPost = [this](Query& q) { qryParametrosAfterPost(q); };
    qryParametros.afterScroll = [this](Query& q) { qryParametrosAfterScroll(q); };
    qryDeParaProdutos.afterPost = [this](Query& q) { qryDeParaProdutosAfterPost(q); };
    qryParametroPlaca.afterInsert = [this](Query& q) { qryParametroPlacaAfterInsert(q); };
    // This handler runs before the row is posted and can stop the post by throwing, so whatever
    // posts a plate row must be ready for that.
    qryParametroPlaca.beforePost = [this](Query& q) { qryParametroPlacaBeforePost(q); };
    qryParametroPlaca.afterPost = [this](Query& q) { qryParametroPlacaAfterPost(q); };
    qryParametroPlaca.afterScroll = [this](Query& q) { qryParametroPlacaAfterScroll(q); };
    // An empty list scrolls nowhere, yet its buttons must follow it.
    qryParametroPlaca.afterOpen = [this](Query& q) { qryParametroPlacaAfterScroll(q); };
    qryParametroPlaca.afterDelete = [this](Query& q) { qryParametroPlacaAfterScroll(q); };

    // Controls.
    const auto wire = [this](QAbstractButton* button, void (ParametrosTab::*handler)(QObject*)) {
        // A handler may throw, as the save rules for a plate do, so each click runs inside
        // guarded, with the button as the object concerned.
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { guarded(button, [&] { (this->*handler)(button); }); });
    };
    wire(btnTipoMovimentacaoREQ, &ParametrosTab::btnTipoMovimentacaoREQClick);
    wire(btnGravarConfiguracao, &ParametrosTab::btnGravarConfiguracaoClick);
    wire(btnIncluirPlaca, &ParametrosTab::btnIncluirPlacaClick);
    wire(btnAlterarPlaca, &ParametrosTab::btnAlterarPlacaClick);
    wire(btnExcluirPlaca, &ParametrosTab::btnExcluirPlacaClick);
    edtTipoMovimentacaoREQ->onExit = [this] {
        guarded(edtTipoMovimentacaoREQ, [this] { edtTipoMovimentacaoREQExit(edtTipoMovimentacaoREQ); });
    };
    // Fires for any change of the plates dataset's state, whether it comes from a button, from
    // typing in the grid or from code. That is how the settings follow a plate into edit without
    // each of those places having to see to it.
    connect(dsParametroPlaca, &platform::db::DataSource::stateChanged, this,
            [this] { guarded(dsParametroPlaca, [this] { dsParametroPlacaStateChange(dsParametroPlaca); }); });

    // The grids run their validators inside their own guard.
    cxGridDeParaProdutosDBBandedTV->setCellValidator([this](int column, const QVariant& typed) {
        // Columns are recognised by field name and not by position, so reordering the grid does
        // not send a value to the wrong rule.
        if (cxGridDeParaProdutosDBBandedTV->fieldNameAt(column) == QLatin1String("CODIGO_MATERIAL_PARA"))
            return cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesValidate(typed);
        return CellValidation::accept();
    });
    connect(cxGridDeParaProdutosDBBandedTV, &platform::widgets::DbGrid::cellButtonClicked, this,
            [this](int column) {
                if (cxGridDeParaProdutosDBBandedTV->fieldNameAt(column) !=
                    QLatin1String("CODIGO_MATERIAL_PARA"))
                    return;
                guarded(cxGridDeParaProdutosDBBandedTV, [this] {
                    cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesButtonClick(
                        cxGridDeParaProdutosDBBandedTV);
                });
            });
    cxGridPlacasDBBandedTV->setCellValidator([this](int column, const QVariant& typed) {
        // Each checked field has its own validator, which hands the typed value to one rule of
        // ParameterRules. A new editable column that needs checking must be added to this chain.
        const QString field = cxGridPlacasDBBandedTV->fieldNameAt(column);
        if (field == QLatin1String("PLACA"))
            return cxGridPlacasDBBandedTVPLACAPropertiesValidate(typed);
        if (field == QLatin1String("CODIGO_MATERIAL"))
            return cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesValidate(typed);
        if (field == QLatin1String("CODIGO_EQUIPAMENTO"))
            return cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesValidate(typed);
        if (field == QLatin1String("CONTA_CONTABIL"))
            return cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesValidate(typed);
        if (field == QLatin1String("PLACA_PARA"))
            return cxGridPlacasDBBandedTVPLACA_PARAPropertiesValidate(typed);
        if (field == QLatin1String("CODIGO_OBJETO_CUSTO"))
            return cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesValidate(typed);
        // Columns not listed above, such as CODIGO_EQUIPAMENTO_PARA, are accepted as typed.
        return CellValidation::accept();
    });
    connect(cxGridPlacasDBBandedTV, &platform::widgets::DbGrid::cellButtonClicked, this, [this](int column) {
        // Four columns have a button, and each of them needs a branch below; a click on a button
        // without a branch does nothing.
        const QString field = cxGridPlacasDBBandedTV->fieldNameAt(column);
        auto* grid = cxGridPlacasDBBandedTV;
        guarded(grid, [&] {
            if (field == QLatin1String("CODIGO_MATERIAL"))
                cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesButtonClick(grid);
            else if (field == QLatin1String("CODIGO_EQUIPAMENTO"))
                cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesButtonClick(grid);
            else if (field == QLatin1String("CONTA_CONTABIL"))
                cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesButtonClick(grid);
            else if (field == QLatin1String("CODIGO_OBJETO_CUSTO"))
                cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesButtonClick(grid);
        });
    });

    // The settings start locked; the settings button, or a plate row going into edit, unlocks
    // them.
    habilitarEdicaoParametros(false);
}

ParametrosTab::~ParametrosTab() {
    // The datasets go before the child widgets: the controls let go of them first.
    cxGridDeParaProdutosDBBandedTV->setDataSource(nullptr);
    cxGridPlacasDBBandedTV->setDataSource(nullptr);
    edtTipoMovimentacaoREQ->setDataSource(nullptr);
    edtCaminhoArquivo->setDataSource(nullptr);
    txtTipoMovimentacaoREQ->setDataSource(nullptr);
    // The member datasets are destroyed after this body, while the child widgets still exist. A
    // state change signalled during that time would run dsParametroPlacaStateChange on a tab that
    // is half gone.
    disconnect(dsParametroPlaca, nullptr, this, nullptr);
}

// Reads the three datasets again from the database. Opening them also resets the controls through
// the afterOpen handlers: the settings are locked, and the plate buttons follow whether the new
// list has a row.
void ParametrosTab::reopen() {
    for (Query* query : {&qryParametros, &qryDeParaProdutos, &qryParametroPlaca}) {
        query->close();
        query->open();
    }
}

void ParametrosTab::mostrarDeParaProdutos() {
    PageControl2->setCurrentWidget(tabDeParaProdutos);
}

// Switches the two edits, the search button and the caption together, so they cannot disagree. It
// does not touch the dataset: callers put the settings row into edit or post it themselves, and
// btnGravarConfiguracaoClick goes by the dataset's state, not by the caption.
void ParametrosTab::habilitarEdicaoParametros(bool editavel) {
    const QPalette app = QApplication::palette();
    for (platform::widgets::DbEdit* edit : {edtTipoMovimentacaoREQ, edtCaminhoArquivo}) {
        edit->setReadOnly(!editavel);
        QPalette palette = edit->palette();
        // The colour comes from the application's palette because the edit's own palette has been
        // altered by earlier calls. A locked edit takes the button colour, so it looks like part
        // of the panel.
        palette.setColor(QPalette::Base, app.color(editavel ? QPalette::Base : QPalette::Button));
        edit->setPalette(palette);
    }
    btnTipoMovimentacaoREQ->setEnabled(editavel);
    btnGravarConfiguracao->setText(editavel ? QStringLiteral("&Gravar") : QStringLiteral("&Editar"));
}

void ParametrosTab::qryParametrosAfterOpen(Query&) {
    habilitarEdicaoParametros(false);
}

// The key is drawn from the sequence as soon as the row is inserted, so it is there when the row
// is posted and the insert statement needs it.
void ParametrosTab::qryParametrosAfterInsert(Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("ID_PARAMETRO_EPTA"))
        .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_EPTA")));
}

// The step that carries a posted settings row to the database: applyUpdates sends the cached
// change, and only then does commitUpdates settle the cache.
void ParametrosTab::qryParametrosAfterPost(Query& DataSet) {
    DataSet.applyUpdates();
    DataSet.commitUpdates();
}

// Sets only the caption, from the dataset's state; locking and unlocking the edits is left to
// habilitarEdicaoParametros.
void ParametrosTab::qryParametrosAfterScroll(Query& DataSet) {
    btnGravarConfiguracao->setText(DataSet.isEditing() ? QStringLiteral("&Gravar")
                                                       : QStringLiteral("&Editar"));
}

// One button with two meanings, chosen by the state of the settings row: a press while it is not
// in edit opens it, or appends it when there is none yet, and a press while it is in edit stores
// it. The plate is posted first, so when its rules refuse, the exception leaves before the
// settings are touched and they stay in edit.
void ParametrosTab::btnGravarConfiguracaoClick(QObject*) {
    // A plate row edited meanwhile is stored with the settings; its save rules may stop both here.
    if (qryParametroPlaca.isEditing())
        qryParametroPlaca.post();
    if (!qryParametros.isEditing()) {
        editarOuIncluir(qryParametros);
        habilitarEdicaoParametros(true);
    } else {
        // Posting runs qryParametrosAfterPost, which applies the row; the edits are locked only
        // once that has gone through without an exception.
        qryParametros.post();
        habilitarEdicaoParametros(false);
    }
}

void ParametrosTab::btnTipoMovimentacaoREQClick(QObject* Sender) {
    if (!btnTipoMovimentacaoREQ->isEnabled())
        return;
    // The focus is moved to the code before the search window opens, so the user is on that field
    // again when the window closes.
    edtTipoMovimentacaoREQ->setFocus();
    const QVariant codigo = pesquisar(EptaStatements::pesquisaTipoMovimentacao());
    if (codigo.isNull())
        return;
    definir(qryParametros, kCodigoTipoMovimentacao, codigo);
    // Setting the field from code does not count as leaving the edit, so the check that onExit
    // would run is called here for the chosen code.
    edtTipoMovimentacaoREQExit(Sender);
}

void ParametrosTab::edtTipoMovimentacaoREQExit(QObject*) {
    // Outside edit nothing was changed, so moving the focus through the field neither writes to
    // the row nor shows a warning.
    if (!qryParametros.isEditing())
        return;
    const ParameterRules::CellAnswer answer =
        ParameterRules::movementType(qryParametros.fieldByName(kCodigoTipoMovimentacao).value());
    // The row is known to be in edit here, so the writes go straight to the fields without the
    // test that definir makes.
    for (const ParameterRules::FieldWrite& write : answer.writes)
        qryParametros.fieldByName(write.field).setValue(write.value);
    if (answer.outcome != ParameterRules::CellAnswer::Outcome::Warned)
        return;
    // Only a warning: the code stays and may still be saved.
    platform::widgets::MessageBoxes::warning(answer.message);
    // Back to the code so that it can be corrected at once; leaving the field again repeats the
    // check.
    edtTipoMovimentacaoREQ->setFocus();
}

void ParametrosTab::cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesButtonClick(QObject*) {
    Query& q = qryDeParaProdutos;
    // Unlike the plates, the mapping is never appended to from here: its insert has no statement,
    // so an empty list leaves nothing to choose a material for.
    if (!q.isActive() || q.isEmpty())
        return;
    const QVariant codigo = pesquisar(EptaStatements::pesquisaMaterialPara());
    if (codigo.isNull())
        return;
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("CODIGO_MATERIAL_PARA")).setValue(codigo);
    // The description is looked up at once, so that code and name are stored in the same post. The
    // lookup is limited to materials with SITUACAO = 'D', a condition the plates' own material
    // lookup does not set.
    q.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_PARA"))
        .setValue(shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                   QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("SITUACAO = 'D'"),
                                   ParameterRules::codeText(codigo)));
    // Stored immediately: the post runs qryDeParaProdutosAfterPost, and the settings button plays
    // no part in it.
    q.post();
}

CellValidation ParametrosTab::cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesValidate(
    const QVariant& DisplayValue) {
    const ParameterRules::CellAnswer answer = ParameterRules::mappedMaterial(DisplayValue);
    // Must come before the post, because it is responder that writes the material into the row. A
    // refused or warned value returns its verdict without a post.
    const CellValidation validation = responder(qryDeParaProdutos, answer);
    // The mapping has no buttons of its own: a material found stores its row at once.
    if (answer.outcome == ParameterRules::CellAnswer::Outcome::Accepted)
        qryDeParaProdutos.post();
    return validation;
}

// Both ways of choosing a material, typed or picked, end here, so the change is applied in one
// place.
void ParametrosTab::qryDeParaProdutosAfterPost(Query& DataSet) {
    DataSet.applyUpdates();
    DataSet.commitUpdates();
}

// The rule is given only the typed value, not the row. Whatever it wants changed, including fields
// other than the one typed in, comes back as writes that responder applies; the other plate
// validators work the same way.
CellValidation ParametrosTab::cxGridPlacasDBBandedTVPLACAPropertiesValidate(const QVariant& DisplayValue) {
    return responder(qryParametroPlaca, ParameterRules::plate(DisplayValue));
}

CellValidation
ParametrosTab::cxGridPlacasDBBandedTVPLACA_PARAPropertiesValidate(const QVariant& DisplayValue) {
    return responder(qryParametroPlaca, ParameterRules::targetPlate(DisplayValue));
}

void ParametrosTab::cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesButtonClick(QObject*) {
    const QVariant codigo = pesquisar(EptaStatements::pesquisaMaterialPlaca());
    if (codigo.isNull())
        return;
    // Comes after the test for a choice, so a cancelled search neither opens the current row for
    // editing nor appends an empty one.
    editarOuIncluir(qryParametroPlaca);
    qryParametroPlaca.fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(codigo);
    // Sets the name directly and without a condition on SITUACAO, since the rule for typed
    // materials is not run here. The row stays in edit until it is posted with the settings.
    qryParametroPlaca.fieldByName(QStringLiteral("NOME"))
        .setValue(shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                   QStringLiteral("CODIGO_MATERIAL"), QString(),
                                   ParameterRules::codeText(codigo)));
}

CellValidation
ParametrosTab::cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesValidate(const QVariant& DisplayValue) {
    return responder(qryParametroPlaca, ParameterRules::material(DisplayValue));
}

void ParametrosTab::cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesButtonClick(QObject*) {
    const QVariant codigo = pesquisar(EptaStatements::pesquisaVeiculo());
    if (codigo.isNull())
        return;
    // Only the vehicle: the plate and the cost objects stay as they are.
    editarOuIncluir(qryParametroPlaca);
    // Written straight to the field; a vehicle code typed into the cell goes through
    // ParameterRules::vehicle instead.
    qryParametroPlaca.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(codigo);
}

CellValidation
ParametrosTab::cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesValidate(const QVariant& DisplayValue) {
    return responder(qryParametroPlaca, ParameterRules::vehicle(DisplayValue));
}

void ParametrosTab::cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesButtonClick(QObject*) {
    // The search statement is built for the current company, whose code is passed as a whole
    // number.
    const QVariant conta =
        pesquisar(EptaStatements::pesquisaContaContabil(shared::GetEmpresaAtual().toLongLong()));
    if (conta.isNull())
        return;
    // Needed even though the validator's writes put a row into edit: definir calls edit only, so
    // on an empty list the row must be appended here first.
    editarOuIncluir(qryParametroPlaca);
    // A refusal has already said why; the button has nothing to add.
    cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesValidate(conta.toString());
}

CellValidation
ParametrosTab::cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesValidate(const QVariant& DisplayValue) {
    return responder(qryParametroPlaca, ParameterRules::account(DisplayValue));
}

void ParametrosTab::cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesButtonClick(QObject*) {
    const QVariant codigo = pesquisar(EptaStatements::pesquisaObjetoCusto());
    if (codigo.isNull())
        return;
    editarOuIncluir(qryParametroPlaca);
    // The chosen code is turned into text and sent through the validator for typed values, so
    // picking and typing a cost object follow the same rule. The verdict is dropped, as there is
    // no cell editor waiting for it.
    cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesValidate(ParameterRules::codeText(codigo));
}

CellValidation
ParametrosTab::cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesValidate(const QVariant& DisplayValue) {
    return responder(qryParametroPlaca, ParameterRules::costObject(DisplayValue));
}

// Appending the row is enough to run this, so each way of adding a plate, the button or a search
// on an empty list, gets its key here.
void ParametrosTab::qryParametroPlacaAfterInsert(Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("ID_PARAMETRO_PLACA_EPTA"))
        .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_PLACA_EPTA")));
}

// Checks the row as a whole, where the cell validators see one value at a time. Throwing stops the
// post before anything is applied and also ends the calling handler, so the settings are not
// stored and no deletion follows.
void ParametrosTab::qryParametroPlacaBeforePost(Query& DataSet) {
    const std::optional<QString> mensagem =
        ParameterRules::refusalToStore(ParameterRules::PlateRow::of(DataSet));
    if (!mensagem)
        return;
    platform::widgets::MessageBoxes::error(*mensagem);
    // Told already: the row stays in edit with all its values.
    throw platform::widgets::SilentAbort();
}

// Runs only for rows that qryParametroPlacaBeforePost let through; a deletion does not pass here
// and is applied by btnExcluirPlacaClick.
void ParametrosTab::qryParametroPlacaAfterPost(Query& DataSet) {
    DataSet.applyUpdates();
    DataSet.commitUpdates();
}

// Serves opening, scrolling and deleting alike. Altering and deleting need a current row, while
// adding stays possible on an empty list.
void ParametrosTab::qryParametroPlacaAfterScroll(Query& DataSet) {
    const bool temLinha = DataSet.isActive() && !DataSet.isEmpty();
    btnAlterarPlaca->setEnabled(temLinha);
    btnExcluirPlaca->setEnabled(temLinha);
    btnIncluirPlaca->setEnabled(true);
}

// Acts only when a plate row is in edit and the settings are open, so the signals for posting or
// closing pass without effect.
void ParametrosTab::dsParametroPlacaStateChange(QObject*) {
    // A plate row is stored with the settings row ("&Gravar"), so the settings go into edit with it.
    if (!qryParametroPlaca.isEditing() || !qryParametros.isActive())
        return;
    // Does nothing when the settings are already in edit, so repeated signals do no harm. An empty
    // settings table gets its first row here, which the next "&Gravar" stores together with the
    // plate.
    editarOuIncluir(qryParametros);
    habilitarEdicaoParametros(true);
}

void ParametrosTab::btnIncluirPlacaClick(QObject*) {
    if (!btnIncluirPlaca->isEnabled())
        return;
    // Appending also fills the key through afterInsert, and the change of state brings the
    // settings into edit. The row is stored only when it is posted.
    qryParametroPlaca.append();
    cxGridPlacasDBBandedTV->setFocus();
}

void ParametrosTab::btnAlterarPlacaClick(QObject*) {
    if (!btnAlterarPlaca->isEnabled())
        return;
    // The change of state unlocks the settings here too, so the settings button reads "&Gravar"
    // while the plate is being altered.
    qryParametroPlaca.edit();
    cxGridPlacasDBBandedTV->setFocus();
}

void ParametrosTab::btnExcluirPlacaClick(QObject*) {
    if (!btnExcluirPlaca->isEnabled())
        return;
    if (platform::widgets::MessageBoxes::confirm(QStringLiteral("Confirma exclusão da placa?")) !=
        platform::widgets::mrYes)
        return;
    // A row still in edit is posted before the deletion. The save rules apply to that post: if
    // they refuse it, the exception ends the click and nothing is deleted.
    if (qryParametroPlaca.isEditing())
        qryParametroPlaca.post();
    qryParametroPlaca.deleteRecord();
    // Deleting does not run afterPost, so the cached deletion has to be applied here; without this
    // step it would stay in the dataset and not reach the database.
    qryParametroPlaca.applyUpdates();
    qryParametroPlaca.commitUpdates();
    // Repeated once the deletion is applied, so that the alter and delete buttons go off when the
    // last plate is gone.
    qryParametroPlacaAfterScroll(qryParametroPlaca);
}

} // namespace epta
