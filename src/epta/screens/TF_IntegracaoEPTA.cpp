/*
 * Builds and runs the screen that lists supply-file imports: a filter panel above three pages, for
 * the imports, the parameters and the consumption. B_LocalizaClick is its centre: it binds the
 * filter to MainTable, reopens it, reloads the parameters and marks the consumption as out of
 * date. Adding and editing go through one detail screen and then search again, so the list shows
 * what was done there. That screen works on this one's queries through pointers, so FormCreate has
 * to run before a button is pressed, and the destructor releases it while those queries still
 * exist.
 */
#include "TF_IntegracaoEPTA.h"

#include "ConsumoTab.h"
#include "EptaWidgets.h"
#include "ParametrosTab.h"
#include "TF_IntegracaoEPTADetalhe.h"
#include "epta/core/DateBounds.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/ImportHeaderDefaults.h"
#include "epta/core/ImportState.h"
#include "epta/core/StoredFileWriter.h"
#include "framework/TF_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/RegionalSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Default2.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/Shell.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/SharedRoutines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace epta {

using platform::db::Query;
using platform::widgets::GridBand;
using platform::widgets::GridColumn;
using platform::widgets::guarded;
using platform::widgets::SpeedButton;

namespace {

QCheckBox* stateBox(QWidget* parent, const QString& name, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

} // namespace

TF_IntegracaoEPTA::TF_IntegracaoEPTA(QWidget* parent) : TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_IntegracaoEPTA"));
    setWindowTitle(QStringLiteral("Integração EPTA-VDA"));
    // The import page carries its own add, edit and delete buttons beside the grid, created
    // further down, so the inherited ones are hidden.
    B_Novo->hide();
    B_Altera->hide();
    B_Exclui->hide();
    B_Filtro->hide();
    B_Print->hide();
    Template_Separator2->hide();

    MainTable.sql().setLines(EptaStatements::importacoes());
    UPD_MainTable.insertSql().setLines(EptaStatements::importacaoInsert());
    UPD_MainTable.modifySql().setLines(EptaStatements::importacaoModify());
    UPD_MainTable.deleteSql().setLines(EptaStatements::importacaoDelete());
    MainTable.afterInsert = [this](Query& q) { MainTableAfterInsert(q); };

    // The source is a child of this form while the query is a data member. On destruction the
    // members go first and the children later, which is why the destructor detaches the combo
    // beforehand.
    const auto dataSource = [this](Query& query, const QString& name) {
        auto* source = new platform::db::DataSource(this);
        source->setObjectName(name);
        source->setDataSet(&query);
        return source;
    };
    qryEmpresa.setName(QStringLiteral("qryEmpresa"));
    qryEmpresa.sql().setLines(EptaStatements::empresas());
    dsEmpresa = dataSource(qryEmpresa, QStringLiteral("dsEmpresa"));

    // The filter panel.
    PanelFiltro = new QWidget(clientArea());
    PanelFiltro->setObjectName(QStringLiteral("PanelFiltro"));
    auto* filter = new QGridLayout(PanelFiltro);
    filter->setContentsMargins(8, 4, 8, 4);
    filter->addWidget(new QLabel(QStringLiteral("Empresa"), PanelFiltro), 0, 0);
    cmbEmpresa = new platform::widgets::DbLookupCombo(PanelFiltro);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    cmbEmpresa->setListField(QStringLiteral("EMPRESA"));
    cmbEmpresa->setListSource(dsEmpresa);
    cmbEmpresa->setMinimumWidth(320);
    filter->addWidget(cmbEmpresa, 0, 1, 1, 3);
    filter->addWidget(new QLabel(QStringLiteral("Período"), PanelFiltro), 1, 0);
    edtDataInicial = new platform::widgets::DateEdit(PanelFiltro);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new platform::widgets::DateEdit(PanelFiltro);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    edtDataInicial->setFixedWidth(100);
    edtDataFinal->setFixedWidth(100);
    filter->addWidget(edtDataInicial, 1, 1);
    filter->addWidget(new QLabel(QStringLiteral("a"), PanelFiltro), 1, 2, Qt::AlignCenter);
    filter->addWidget(edtDataFinal, 1, 3);
    filter->addWidget(new QLabel(QStringLiteral("Situação"), PanelFiltro), 2, 0);
    // With these starting ticks the first search sends PENDENTE, IMPORTADO and PROCESSADO as 1 and
    // CANCELADO as 0. The boxes are not wired to the search here, so a changed tick counts from
    // the next B_LocalizaClick on.
    ckbPendentes = stateBox(PanelFiltro, QStringLiteral("ckbPendentes"), QStringLiteral("Pendentes"), true);
    ckbImportados =
        stateBox(PanelFiltro, QStringLiteral("ckbImportados"), QStringLiteral("Importados"), true);
    ckbProcessados =
        stateBox(PanelFiltro, QStringLiteral("ckbProcessados"), QStringLiteral("Processados"), true);
    ckbCancelados =
        stateBox(PanelFiltro, QStringLiteral("ckbCancelados"), QStringLiteral("Cancelados"), false);
    auto* states = new QHBoxLayout();
    for (QCheckBox* box : {ckbPendentes, ckbImportados, ckbProcessados, ckbCancelados})
        states->addWidget(box);
    states->addStretch(1);
    // The boxes span columns 1 to 4, and column 4 takes the spare width, so they can run past the
    // combo (columns 1 to 3) without pushing the date fields apart.
    filter->addLayout(states, 2, 1, 1, 4);
    filter->setColumnStretch(4, 1);

    // The pages.
    PageControl1 = new QTabWidget(clientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabImportacoes = new QWidget(PageControl1);
    tabImportacoes->setObjectName(QStringLiteral("tabImportacoes"));
    tabParametros = new ParametrosTab(PageControl1);
    PageControl1->addTab(tabImportacoes, QStringLiteral("Importações"));
    PageControl1->addTab(tabParametros, QStringLiteral("Parâmetros"));
    tabConsumo = new ConsumoTab(PageControl1);
    PageControl1->addTab(tabConsumo, QStringLiteral("Consumo"));

    cxGridImportacoesDBBandedTableView1 = new platform::widgets::DbBandedGrid(tabImportacoes);
    cxGridImportacoesDBBandedTableView1->setObjectName(QStringLiteral("cxGridImportacoesDBBandedTableView1"));
    cxGridImportacoesDBBandedTableView1->setReadOnly(true);
    // Widths in proportion on the screen, each holding its title with a sort arrow, and the listing's
    // widths: the seven columns print across a portrait page.
    cxGridImportacoesDBBandedTableView1->setColumns({
        gridColumn("ID_IMPORTACAO_DADOS_EPTA", "Id Importação", {.width = 100}),
        gridColumn("USUARIO_IMPORTACAO", "Usuário", {.width = 55}),
        gridColumn("DATA_IMPORTACAO", "Data", {.width = 125}),
        gridColumn("NOME_ARQUIVO", "Nome do Arquivo", {.button = true, .width = 115}),
        gridColumn("DESCRICAO_SITUACAO", "Situação", {.width = 70}),
        gridColumn("QTDE_IMPORTADOS", "Importados", {.width = 84}),
        gridColumn("QTDE_PROCESSADOS", "Processados", {.width = 89}),
    });
    // The bands take the columns in the order given above: the first five stand under "Arquivo"
    // and the last two under "Registros", 5 + 2 = 7. Adding or moving a column means changing
    // these counts too.
    cxGridImportacoesDBBandedTableView1->setBands(
        {GridBand{QStringLiteral("Arquivo"), 5}, GridBand{QStringLiteral("Registros"), 2}});
    cxGridImportacoesDBBandedTableView1->setDataSource(DS_MainTable);
    platform::widgets::applyDefault2(cxGridImportacoesDBBandedTableView1);
    cxGridBandTV = cxGridImportacoesDBBandedTableView1;

    B_Adiciona = sideButton(tabImportacoes, QStringLiteral("B_Adiciona"),
                            QStringLiteral("Inclui Importação EPTA-VDA"), SpeedButton::Picture::New);
    B_Alterar = sideButton(tabImportacoes, QStringLiteral("B_Alterar"),
                           QStringLiteral("Altera Importação EPTA-VDA"), SpeedButton::Picture::Edit);
    B_Excluir = sideButton(tabImportacoes, QStringLiteral("B_Excluir"),
                           QStringLiteral("Exclui Importação EPTA-VDA"), SpeedButton::Picture::Delete);
    auto* importsLayout = new QHBoxLayout(tabImportacoes);
    importsLayout->addWidget(cxGridImportacoesDBBandedTableView1, 1);
    auto* side = new QVBoxLayout();
    side->addWidget(B_Adiciona);
    side->addWidget(B_Alterar);
    side->addWidget(B_Excluir);
    side->addStretch(1);
    importsLayout->addLayout(side);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelFiltro);
    layout->addWidget(PageControl1, 1);

    // The outer captures are by value because the connection outlives this constructor's locals.
    // The handlers let their errors out as exceptions, B_ExcluiClick's failed delete among them,
    // and rely on guarded around the call.
    const auto wire = [this](QAbstractButton* button, void (TF_IntegracaoEPTA::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { guarded(button, [&] { (this->*handler)(button); }); });
    };
    wire(B_Adiciona, &TF_IntegracaoEPTA::B_AdicionaClick);
    wire(B_Alterar, &TF_IntegracaoEPTA::B_AlteraClick);
    wire(B_Excluir, &TF_IntegracaoEPTA::B_ExcluiClick);
    // A double click on a record takes the same path as B_Alterar, with the grid as Sender.
    connect(cxGridImportacoesDBBandedTableView1, &platform::widgets::DbGrid::recordDoubleClicked, this,
            [this] {
                guarded(cxGridImportacoesDBBandedTableView1,
                        [this] { B_AlteraClick(cxGridImportacoesDBBandedTableView1); });
            });
    // The column number is ignored because NOME_ARQUIVO is the only column given a button.
    connect(cxGridImportacoesDBBandedTableView1, &platform::widgets::DbGrid::cellButtonClicked, this,
            [this](int) {
                guarded(cxGridImportacoesDBBandedTableView1, [this] {
                    cxGridImportacoesDBBandedTableView1NOME_ARQUIVOPropertiesButtonClick(
                        cxGridImportacoesDBBandedTableView1);
                });
            });
    // Connected after the pages are added: the first addTab makes its page current and emits
    // currentChanged, which would run PageControl1Change before the other tabs exist.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int) { guarded(PageControl1, [this] { PageControl1Change(PageControl1); }); });
}

TF_IntegracaoEPTA::~TF_IntegracaoEPTA() {
    // The datasets go before the child widgets: the controls let go of them first.
    cxGridImportacoesDBBandedTableView1->setDataSource(nullptr);
    cmbEmpresa->setListSource(nullptr);
    // Deleted here in the body because its context points to MainTable and to queries of
    // tabParametros, which are all still alive at this point.
    delete F_IntegracaoEPTADetalhe;
    F_IntegracaoEPTADetalhe = nullptr;
}

void TF_IntegracaoEPTA::FormCreate(QObject* Sender) {
    TF_EntryGrid5::FormCreate(Sender);
    // The detail screen has no owner: this screen releases it when it goes.
    if (!F_IntegracaoEPTADetalhe) {
        // The context holds addresses, so the detail screen sees the row MainTable stands on and
        // the parameters as last read, with nothing to pass over again. The check above keeps a
        // second FormCreate from replacing a screen that would then go unreleased.
        F_IntegracaoEPTADetalhe = new TF_IntegracaoEPTADetalhe(
            ImportContext{&MainTable, DS_MainTable, &tabParametros->qryParametros,
                          &tabParametros->qryDeParaProdutos, &tabParametros->qryParametroPlaca},
            nullptr);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The order matters: the company list is read and loaded before a company is selected in it, and
// company and dates are set before B_LocalizaClick reads them. The date is asked for once and
// serves both ends, so they cannot fall on different days around midnight.
void TF_IntegracaoEPTA::FormShow(QObject* Sender) {
    TF_EntryGrid5::FormShow(Sender);
    reopen(qryEmpresa);
    cmbEmpresa->reloadList();
    cmbEmpresa->setKeyValue(shared::GetEmpresaAtual());
    const QDate today = shared::GetDataServidor().date();
    edtDataInicial->setDate(today);
    edtDataFinal->setDate(today);
    B_LocalizaClick(this);
    // If the form was last left on another page, this change fires PageControl1Change, which finds
    // neither the parameters nor the consumption in front and reads nothing.
    PageControl1->setCurrentWidget(tabImportacoes);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TF_IntegracaoEPTA::FormDestroy(QObject* Sender) {
    TF_EntryGrid5::FormDestroy(Sender);
}

void TF_IntegracaoEPTA::reopen(Query& query) {
    // Closed first so that the rows are read again, not kept from an earlier showing of the form.
    query.close();
    query.open();
}

// The screen's one refresh: FormShow, B_AdicionaClick and B_AlteraClick end up here as well.
// MainTable is closed before its parameters change and opened once the last is set. Nothing here
// goes back to the row that was selected before.
void TF_IntegracaoEPTA::B_LocalizaClick(QObject* Sender) {
    TF_EntryGrid5::B_LocalizaClick(Sender);
    MainTable.close();
    // The key is null when no company is chosen, and a null carries no type of its own, so the
    // parameter's kind is stated.
    MainTable.paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(cmbEmpresa->keyValue(), platform::db::ParamKind::Number);
    // With 10 March in both fields, the start is that date and the limit is the end of the same
    // day. The bare final date would stop at its midnight and cut off that day's imports.
    MainTable.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(edtDataInicial->date());
    // The period's end is computed here, once, so every engine compares the same instant.
    MainTable.paramByName(QStringLiteral("DATA_FINAL_LIMITE"))
        .setAsDateTime(DateBounds::endOfDay(edtDataFinal->date()));
    // The ticks travel as 1 or 0, so the statement set in the constructor stays the same for every
    // combination of states.
    MainTable.paramByName(QStringLiteral("PENDENTE")).setAsInteger(ckbPendentes->isChecked() ? 1 : 0);
    MainTable.paramByName(QStringLiteral("IMPORTADO")).setAsInteger(ckbImportados->isChecked() ? 1 : 0);
    MainTable.paramByName(QStringLiteral("PROCESSADO")).setAsInteger(ckbProcessados->isChecked() ? 1 : 0);
    MainTable.paramByName(QStringLiteral("CANCELADO")).setAsInteger(ckbCancelados->isChecked() ? 1 : 0);
    MainTable.open();
    // An unsaved edit in the parameters is dropped here.
    tabParametros->reopen();
    // Marked before the call below: on another page mostrarConsumo returns at once and the mark
    // stays, so the new filter is applied when the user turns to the consumption.
    m_consumoStale = true;
    mostrarConsumo(true);
}

// The callers pass true, so the mark decides whether to reread. After a search, the first visit to
// the tab passes true and clears the mark; leaving and coming back passes false, until the next
// search sets it again.
void TF_IntegracaoEPTA::mostrarConsumo(bool again) {
    if (PageControl1->currentWidget() != tabConsumo)
        return;
    // A key of 3.0 goes on as company 3. A null key goes as company 0 with an empty name, whatever
    // text the combo shows.
    const QVariant company = cmbEmpresa->keyValue();
    tabConsumo->mostrar(company.isNull() ? 0 : int(company.toDouble()), edtDataInicial->date(),
                        edtDataFinal->date(), again && m_consumoStale,
                        company.isNull() ? QString() : cmbEmpresa->currentText());
    // Cleared only after mostrar returns: if it throws, the mark stays and the next visit rereads.
    m_consumoStale = false;
}

void TF_IntegracaoEPTA::B_PrintClick(QObject* Sender) {
    if (PageControl1->currentWidget() == tabConsumo)
        tabConsumo->imprimir();
    else
        TF_EntryGrid5::B_PrintClick(Sender);
}

// The company is taken from the filter as it stands when the record is inserted, and is null if
// none is chosen.
void TF_IntegracaoEPTA::MainTableAfterInsert(Query& DataSet) {
    ImportHeaderDefaults::apply(DataSet, cmbEmpresa->keyValue());
}

void TF_IntegracaoEPTA::B_AdicionaClick(QObject*) {
    F_IntegracaoEPTADetalhe->NovoRegistro(MainTable);
    B_LocalizaClick(this);
}

void TF_IntegracaoEPTA::B_AlteraClick(QObject* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    F_IntegracaoEPTADetalhe->AlteraRegistro(MainTable);
    // The search applies the filter anew, so an import that no longer fits it leaves the list,
    // such as one just processed while "Processados" is unticked.
    B_LocalizaClick(this);
}

void TF_IntegracaoEPTA::B_ExcluiClick(QObject* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    // NO_Delete is read right after the base version has run, and ends the operation before the
    // user is asked anything.
    if (NO_Delete)
        return;
    if (platform::widgets::MessageBoxes::confirm(QStringLiteral("Deseja Excluir os Itens Importados?")) !=
        platform::widgets::mrYes)
        return;
    // Refuses (with its warning) unless the import is pending; a failed delete leaves the header in place
    // and its error goes to the error dialog, which words it.
    std::exception_ptr notDeleted;
    // There are three ways out of this call: true lets the header go next, false comes with
    // notDeleted filled so there is something to rethrow, and a SilentAbort leaves this method
    // when the import is not pending. The lines go before the header they belong to.
    if (!F_IntegracaoEPTADetalhe->apagarRegistrosImportados(notDeleted))
        std::rethrow_exception(notDeleted);
    // The current row is the one whose lines were just deleted, as the detail screen reads its id
    // from this same MainTable. commitUpdates is reached only if applyUpdates did not throw. No
    // search follows, unlike after adding or editing.
    MainTable.deleteRecord();
    MainTable.applyUpdates();
    MainTable.commitUpdates();
}

void TF_IntegracaoEPTA::cxGridImportacoesDBBandedTableView1NOME_ARQUIVOPropertiesButtonClick(QObject*) {
    // The id comes from the row MainTable stands on; a closed or empty list has none, and the
    // click does nothing.
    if (MainTable.isActive() && !MainTable.isEmpty())
        abrirArquivoImportado(MainTable.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat());
}

void TF_IntegracaoEPTA::abrirArquivoImportado(double idImportacao) {
    QString name;
    QString content;
    {
        // The query has its own block so that it is released before the file is written and
        // another program started; name and content are carried out in the two strings. An id with
        // no stored row ends here without a message.
        Query query;
        query.sql().setLines(EptaStatements::arquivoImportado());
        query.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(idImportacao);
        query.open();
        if (query.isEmpty())
            return;
        name = query.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().trimmed();
        content = query.fieldByName(QStringLiteral("ARQUIVO_IMPORTADO")).asString();
    }
    // An empty path is the writer's sign of failure. Once written, the file is not deleted here,
    // because the program that opens it may still be reading it after this method returns.
    const QString path = StoredFileWriter::write(platform::widgets::Shell::temporaryFolder(), name, content,
                                                 platform::db::RegionalSettings::current().codePage);
    if (path.isEmpty()) {
        platform::widgets::MessageBoxes::error(QStringLiteral("Falha ao abrir o arquivo."));
        return;
    }
    platform::widgets::Shell::current().openDocument(path);
}

void TF_IntegracaoEPTA::PageControl1Change(QObject*) {
    if (PageControl1->currentWidget() == tabParametros)
        tabParametros->mostrarDeParaProdutos();
    // Called for whichever page came to the front; it returns at once unless that is the
    // consumption.
    mostrarConsumo(true);
}

} // namespace epta
