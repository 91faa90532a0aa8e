/*
 * Builds and drives the screen that lists EPTA imports and keeps their parameters.
 * B_LocalizaClick() reads the filter panel and reopens the list and the parameter datasets;
 * imports are added and changed in F_IntegracaoEPTADetalhe, which FormCreate() has to make first.
 * On the parameter page, cell validators and search buttons fill the fields, while dataset events
 * give keys, check rules and write cached changes. The settings and the plates are coupled:
 * editing a plate puts the settings in edit too, and saving the settings posts the plate first.
 */
#include "TF_IntegracaoEPTA.h"

#include "EptaObjects.h"
#include "EptaStatements.h"
#include "TF_IntegracaoEPTADetalhe.h"
#include "framework/FrameworkObjects.h"
#include "framework/TF_DetailGrid5.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "platform/db/DataSource.h"
#include "platform/db/RegionalSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/Default2.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/Shell.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/GeneralError.h"
#include "shared/SharedRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QStringEncoder>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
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

// The button shows only its picture, so the hint is the text that tells what it does.
SpeedButton* sideButton(QWidget* parent, const QString& name, const QString& hint,
                        SpeedButton::Picture picture) {
    auto* button = new SpeedButton(parent);
    button->setObjectName(name);
    button->setHint(hint);
    button->setGlyph(SpeedButton::standardGlyph(picture));
    button->setFixedSize(32, 32);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

QCheckBox* stateBox(QWidget* parent, const QString& name, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// Titles are read as UTF-8 because they carry accents ("Situação"); field names are plain Latin-1.
// The column stays read-only even with a button, which then opens something instead of editing the
// cell.
GridColumn listColumn(const char* field, const char* title, bool button = false) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(title);
    c.readOnly = true;
    c.hasButton = button;
    return c;
}

} // namespace

// The datasets and their sources are set up before the controls that bind to them. Nothing is
// opened here: the first search runs in FormShow().
TF_IntegracaoEPTA::TF_IntegracaoEPTA(QWidget* parent) : TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_IntegracaoEPTA"));
    setWindowTitle(QStringLiteral("Integração EPTA-VDA"));
    // The buttons that come with the base form are hidden; this screen puts its own add, edit and
    // delete buttons beside the grid.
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

    // The sources are children of the form and outlive its member datasets during destruction,
    // which is why the destructor takes the controls off them first.
    const auto dataSource = [this](Query& query, const QString& name) {
        auto* source = new platform::db::DataSource(this);
        source->setObjectName(name);
        source->setDataSet(&query);
        return source;
    };
    // A list to choose from: it has no update statements.
    qryEmpresa.setName(QStringLiteral("qryEmpresa"));
    qryEmpresa.sql().setLines(EptaStatements::empresas());
    dsEmpresa = dataSource(qryEmpresa, QStringLiteral("dsEmpresa"));
    qryParametros.setName(QStringLiteral("qryParametros"));
    qryParametros.sql().setLines(EptaStatements::parametros());
    updParametros.insertSql().setLines(EptaStatements::parametrosInsert());
    updParametros.modifySql().setLines(EptaStatements::parametrosModify());
    qryParametros.setUpdateObject(&updParametros);
    // With cached updates a post changes only the local copy. The afterPost handlers set in
    // buildParametros() write it to the database; without them a saved row would be lost at the
    // next reopen.
    qryParametros.setCachedUpdates(true);
    dsParametros = dataSource(qryParametros, QStringLiteral("dsParametros"));
    qryDeParaProdutos.setName(QStringLiteral("qryDeParaProdutos"));
    qryDeParaProdutos.sql().setLines(EptaStatements::deParaProdutos());
    // There is a modify statement but none to insert or delete: this screen can change where a
    // product points, not add or remove products.
    updDeParaProdutos.modifySql().setLines(EptaStatements::deParaProdutosModify());
    qryDeParaProdutos.setUpdateObject(&updDeParaProdutos);
    qryDeParaProdutos.setCachedUpdates(true);
    dsDeParaProdutos = dataSource(qryDeParaProdutos, QStringLiteral("dsDeParaProdutos"));
    qryParametroPlaca.setName(QStringLiteral("qryParametroPlaca"));
    qryParametroPlaca.sql().setLines(EptaStatements::parametroPlaca());
    updParametroPlaca.insertSql().setLines(EptaStatements::parametroPlacaInsert());
    updParametroPlaca.modifySql().setLines(EptaStatements::parametroPlacaModify());
    updParametroPlaca.deleteSql().setLines(EptaStatements::parametroPlacaDelete());
    qryParametroPlaca.setUpdateObject(&updParametroPlaca);
    qryParametroPlaca.setCachedUpdates(true);
    dsParametroPlaca = dataSource(qryParametroPlaca, QStringLiteral("dsParametroPlaca"));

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
    // These starting values shape the first search, which FormShow() runs: pending, imported and
    // processed imports are listed, cancelled ones are left out until the user ticks the box.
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
    filter->addLayout(states, 2, 1, 1, 4);
    filter->setColumnStretch(4, 1);

    // The pages.
    PageControl1 = new QTabWidget(clientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabImportacoes = new QWidget(PageControl1);
    tabImportacoes->setObjectName(QStringLiteral("tabImportacoes"));
    tabParametros = new QWidget(PageControl1);
    tabParametros->setObjectName(QStringLiteral("tabParametros"));
    PageControl1->addTab(tabImportacoes, QStringLiteral("Importações"));
    PageControl1->addTab(tabParametros, QStringLiteral("Parâmetros"));

    cxGridImportacoesDBBandedTableView1 = new platform::widgets::DbBandedGrid(tabImportacoes);
    cxGridImportacoesDBBandedTableView1->setObjectName(QStringLiteral("cxGridImportacoesDBBandedTableView1"));
    cxGridImportacoesDBBandedTableView1->setReadOnly(true);
    cxGridImportacoesDBBandedTableView1->setColumns({
        listColumn("ID_IMPORTACAO_DADOS_EPTA", "Id Importação"),
        listColumn("USUARIO_IMPORTACAO", "Usuário"),
        listColumn("DATA_IMPORTACAO", "Data"),
        listColumn("NOME_ARQUIVO", "Nome do Arquivo", true),
        listColumn("DESCRICAO_SITUACAO", "Situação"),
        listColumn("QTDE_IMPORTADOS", "Importados"),
        listColumn("QTDE_PROCESSADOS", "Processados"),
    });
    // Bands take the columns in order, here 5 and then 2 of the 7 above. A column added or moved
    // needs these numbers changed with it, or it lands under the wrong heading.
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

    // These pages have to exist before buildParametros(), which puts the grids and layouts into
    // them.
    PageControl2 = new QTabWidget(tabParametros);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    tabDeParaProdutos = new QWidget(PageControl2);
    tabDeParaProdutos->setObjectName(QStringLiteral("tabDeParaProdutos"));
    tabPlacas = new QWidget(PageControl2);
    tabPlacas->setObjectName(QStringLiteral("tabPlacas"));
    PageControl2->addTab(tabDeParaProdutos, QStringLiteral("De Para (Produtos)"));
    PageControl2->addTab(tabPlacas, QStringLiteral("Placas"));
    buildParametros();

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelFiltro);
    layout->addWidget(PageControl1, 1);

    // Ties a button to a handler and passes the button on as the sender. The outer lambda captures
    // by value because it lives on after the constructor has returned. Each click goes through
    // guarded().
    const auto wire = [this](QAbstractButton* button, void (TF_IntegracaoEPTA::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { guarded(button, [&] { (this->*handler)(button); }); });
    };
    wire(B_Adiciona, &TF_IntegracaoEPTA::B_AdicionaClick);
    wire(B_Alterar, &TF_IntegracaoEPTA::B_AlteraClick);
    wire(B_Excluir, &TF_IntegracaoEPTA::B_ExcluiClick);
    // A double click on a row does the same as the edit button.
    connect(cxGridImportacoesDBBandedTableView1, &platform::widgets::DbGrid::recordDoubleClicked, this,
            [this] {
                guarded(cxGridImportacoesDBBandedTableView1,
                        [this] { B_AlteraClick(cxGridImportacoesDBBandedTableView1); });
            });
    // The column number is ignored because NOME_ARQUIVO is the one column of this grid with a
    // button. A second button column would need a test here, as the parameter grids have.
    connect(cxGridImportacoesDBBandedTableView1, &platform::widgets::DbGrid::cellButtonClicked, this,
            [this](int) {
                guarded(cxGridImportacoesDBBandedTableView1, [this] {
                    cxGridImportacoesDBBandedTableView1NOME_ARQUIVOPropertiesButtonClick(
                        cxGridImportacoesDBBandedTableView1);
                });
            });
    // Connected after the pages were added: QTabWidget also emits currentChanged when its first
    // page goes in, and the handler has nothing to do then.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int) { guarded(PageControl1, [this] { PageControl1Change(PageControl1); }); });
}

TF_IntegracaoEPTA::~TF_IntegracaoEPTA() {
    // The datasets go before the child widgets: the controls let go of them first.
    cxGridImportacoesDBBandedTableView1->setDataSource(nullptr);
    cxGridDeParaProdutosDBBandedTV->setDataSource(nullptr);
    cxGridPlacasDBBandedTV->setDataSource(nullptr);
    edtTipoMovimentacaoREQ->setDataSource(nullptr);
    edtCaminhoArquivo->setDataSource(nullptr);
    txtTipoMovimentacaoREQ->setDataSource(nullptr);
    // The plate dataset may change state while it is torn down, and the handler would then touch
    // controls and the settings dataset of a form that is going away.
    disconnect(dsParametroPlaca, nullptr, this, nullptr);
    cmbEmpresa->setListSource(nullptr);
    delete F_IntegracaoEPTADetalhe;
    // FormCreate() makes a detail screen only when this pointer is null, so it must not keep the
    // address of the deleted one.
    F_IntegracaoEPTADetalhe = nullptr;
}

void TF_IntegracaoEPTA::FormCreate(QObject* Sender) {
    TF_EntryGrid5::FormCreate(Sender);
    // The detail screen has no owner: this screen releases it when it goes.
    if (!F_IntegracaoEPTADetalhe) {
        // Set before the detail screen is built, so the pointer is already valid during its
        // construction. The click handlers set it again before they use the detail screen, since
        // it is shared and another instance may have set it meanwhile.
        F_IntegracaoEPTA = this;
        F_IntegracaoEPTADetalhe = new TF_IntegracaoEPTADetalhe(nullptr);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Gives the filter its starting values and runs the first search. The order counts:
// B_LocalizaClick() reads the company and the dates from the controls, so they have to be filled
// before it is called.
void TF_IntegracaoEPTA::FormShow(QObject* Sender) {
    TF_EntryGrid5::FormShow(Sender);
    reopen(qryEmpresa);
    // The combo has to load its list before a key is set, so that the current company can be found
    // in it.
    cmbEmpresa->reloadList();
    cmbEmpresa->setKeyValue(shared::GetEmpresaAtual());
    // The date comes from the server, so a workstation with a wrong clock still lists the right
    // day. Both ends get the same date: the first list covers one day.
    const QDate today = shared::GetDataServidor().date();
    edtDataInicial->setDate(today);
    edtDataFinal->setDate(today);
    B_LocalizaClick(this);
    PageControl1->setCurrentWidget(tabImportacoes);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TF_IntegracaoEPTA::FormDestroy(QObject* Sender) {
    TF_EntryGrid5::FormDestroy(Sender);
}

// Runs the statement again. The close discards the rows read so far together with an edit still
// open.
void TF_IntegracaoEPTA::reopen(Query& query) {
    query.close();
    query.open();
}

// Runs the search with the values now in the filter panel and reloads the parameter datasets.
// Opening qryParametros fires qryParametrosAfterOpen(), which makes the settings inputs read-only
// again.
void TF_IntegracaoEPTA::B_LocalizaClick(QObject* Sender) {
    TF_EntryGrid5::B_LocalizaClick(Sender);
    MainTable.close();
    // The key is null when no company is chosen; naming the type lets the parameter still go out
    // as a number.
    MainTable.paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(cmbEmpresa->keyValue(), platform::db::ParamKind::Number);
    MainTable.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(edtDataInicial->date());
    MainTable.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(edtDataFinal->date());
    // Each box becomes a flag of 1 or 0 for the statement. With the starting values the four flags
    // are 1, 1, 1 and 0.
    MainTable.paramByName(QStringLiteral("PENDENTE")).setAsInteger(ckbPendentes->isChecked() ? 1 : 0);
    MainTable.paramByName(QStringLiteral("IMPORTADO")).setAsInteger(ckbImportados->isChecked() ? 1 : 0);
    MainTable.paramByName(QStringLiteral("PROCESSADO")).setAsInteger(ckbProcessados->isChecked() ? 1 : 0);
    MainTable.paramByName(QStringLiteral("CANCELADO")).setAsInteger(ckbCancelados->isChecked() ? 1 : 0);
    MainTable.open();
    // An unsaved edit in the parameters is dropped here.
    reopen(qryParametros);
    reopen(qryDeParaProdutos);
    reopen(qryParametroPlaca);
}

// Fills a new import header. The key is drawn from the sequence at insert and not at save, so it
// is known before the header is written.
void TF_IntegracaoEPTA::MainTableAfterInsert(Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"))
        .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA")));
    // Date and time come from the server, which keeps imports from different workstations in one
    // order.
    DataSet.fieldByName(QStringLiteral("DATA_IMPORTACAO")).setAsDateTime(shared::GetDataServidor());
    // The import belongs to the company chosen in the filter, which need not be the user's current
    // one.
    DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(cmbEmpresa->keyValue());
    DataSet.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("P"));
    DataSet.fieldByName(QStringLiteral("USUARIO_IMPORTACAO")).setAsString(shared::GetUsuario());
}

// The detail screen works directly on MainTable. The search runs again when it returns, whether or
// not something was saved, so the list shows what the database holds.
void TF_IntegracaoEPTA::B_AdicionaClick(QObject*) {
    F_IntegracaoEPTA = this;
    F_IntegracaoEPTADetalhe->NovoRegistro(MainTable);
    B_LocalizaClick(this);
}

// Serves the edit button and a double click on the grid. As after adding, the new search also puts
// the filter's parameters back into force for the list.
void TF_IntegracaoEPTA::B_AlteraClick(QObject* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    F_IntegracaoEPTA = this;
    F_IntegracaoEPTADetalhe->AlteraRegistro(MainTable);
    B_LocalizaClick(this);
}

// Deletes an import in two steps, the items first and the header last. Leaving at one of the tests
// above the deletion keeps both.
void TF_IntegracaoEPTA::B_ExcluiClick(QObject* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    // Read after the base handler has run, so a refusal made there also counts.
    if (NO_Delete)
        return;
    if (platform::widgets::MessageBoxes::confirm(QStringLiteral("Deseja Excluir os Itens Importados?")) !=
        platform::widgets::mrYes)
        return;
    F_IntegracaoEPTA = this;
    // Refuses (with its warning) unless the import is pending; a failed delete leaves the header in place.
    if (!F_IntegracaoEPTADetalhe->apagarRegistrosImportados())
        return;
    // The removal of the header is written by applyUpdates() and then taken out of the pending
    // changes by commitUpdates().
    MainTable.deleteRecord();
    MainTable.applyUpdates();
    MainTable.commitUpdates();
}

void TF_IntegracaoEPTA::cxGridImportacoesDBBandedTableView1NOME_ARQUIVOPropertiesButtonClick(QObject*) {
    // The button can be pressed with no row to read an id from.
    if (MainTable.isActive() && !MainTable.isEmpty())
        abrirArquivoImportado(MainTable.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat());
}

// Writes the stored text of an import to a file in the temporary folder and has the system open
// it. An import without a row in the query ends the method silently; a file that cannot be written
// gives a message and nothing is opened.
void TF_IntegracaoEPTA::abrirArquivoImportado(double idImportacao) {
    QString name;
    QString content;
    {
        // The block ends the query before the file is written and another program is started.
        Query query;
        query.sql().setLines(EptaStatements::arquivoImportado());
        query.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(idImportacao);
        query.open();
        if (query.isEmpty())
            return;
        name = query.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().trimmed();
        content = query.fieldByName(QStringLiteral("ARQUIVO_IMPORTADO")).asString();
    }
    // Only the plain file name is kept: no stored value can place the file outside the temporary folder.
    const QString plainName = QFileInfo(name).fileName();
    // With the path removed, "pasta/a.txt" becomes "a.txt", while "pasta/" leaves an empty name,
    // which is refused below.
    const QString path = QDir(platform::widgets::Shell::temporaryFolder()).filePath(plainName);
    // Written back in the stations' code page, as the file came.
    QStringEncoder encoder(platform::db::RegionalSettings::current().codePage.constData());
    // If the configured code page is not known to Qt, the text is written as UTF-8 rather than not
    // at all.
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder(content)) : content.toUtf8();
    QFile file(path);
    // The tests on the name come first, so a refused name creates no file: an empty name, "." and
    // ".." would stand for a folder. A write that takes fewer bytes than given counts as a failure
    // too.
    const bool written =
        !plainName.isEmpty() && plainName != QLatin1String(".") && plainName != QLatin1String("..") &&
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    // Closed before the document is opened, so the other program finds the buffered bytes in the
    // file and no handle of ours on it.
    file.close();
    if (!written) {
        platform::widgets::MessageBoxes::error(QStringLiteral("Falha ao abrir o arquivo."));
        return;
    }
    platform::widgets::Shell::current().openDocument(path);
}

// Entering the parameters starts at the product mapping, whichever inner page was shown last.
void TF_IntegracaoEPTA::PageControl1Change(QObject*) {
    if (PageControl1->currentWidget() == tabParametros)
        PageControl2->setCurrentWidget(tabDeParaProdutos);
}

// ---------------------------------------------------------------------------------------------- Parâmetros

namespace {

// The input, the search button and the exit handler have to name the same field, so the name is
// kept in one place.
const QString kCodigoTipoMovimentacao = QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ");

// The lists the code buttons offer; the dialog searches the second column and answers the first.
QString pesquisaTipoMovimentacao() {
    return QStringLiteral("SELECT CODIGO_TIPO_MOVIMENTACAO \"Código\", DESCRICAO \"Descrição\" "
                          "FROM VELDA_MAT.TIPO_MOVIMENTACAO ORDER BY DESCRICAO");
}

// The condition on SITUACAO is the same one the validator of the target material uses, so a
// material picked from the list is also accepted when typed.
QString pesquisaMaterialPara() {
    return QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM VELDA_MAT.MATERIAL "
                          "WHERE SITUACAO = 'D' ORDER BY NOME");
}

// Only materials some EPTA product is consumed as can be supplied to a plate.
QString pesquisaMaterialPlaca() {
    return QStringLiteral(
        "SELECT M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\" FROM VELDA_MAT.MATERIAL M "
        "WHERE M.SITUACAO = 'D' AND EXISTS (SELECT 1 FROM VELDA_FRO.MATERIAL_DE_PARA_EPTA D "
        "WHERE D.CODIGO_MATERIAL_PARA = M.CODIGO_MATERIAL) ORDER BY M.NOME");
}

QString pesquisaVeiculo() {
    return QStringLiteral("SELECT CODIGO_EQUIPAMENTO \"Código\", NUMERO_PLACA \"Placa\" "
                          "FROM VELDA_FRO.EQUIPAMENTO ORDER BY NUMERO_PLACA");
}

// The company is a number read from the connection, never typed text, so it may be written into the
// statement.
QString pesquisaContaContabil(qint64 empresa) {
    // arg() replaces both places marked %1 with the company. The accounts offered belong to the
    // company itself or to one that has it as a branch, are active and have no accounts below
    // them. The first column is the account's number and not its internal code, which the
    // validator looks up afterwards.
    return QStringLiteral("SELECT C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\", C.DESCRICAO "
                          "\"Descrição\" FROM VELDA_FIS.CONTA_CONTABIL C "
                          "WHERE (C.CODIGO_EMPRESA = %1 OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA "
                          "FROM VELDA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = %1)) AND C.ATIVA = 1 "
                          "AND VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 "
                          "ORDER BY C.CLASSIFICACAO")
        .arg(empresa);
}

QString pesquisaObjetoCusto() {
    return QStringLiteral("SELECT CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\" "
                          "FROM VELDA_GER.OBJETO_CUSTO WHERE ATIVO = 1 ORDER BY DESCRICAO");
}

// The lookups behind the cell validations.
QStringList veiculoPorPlaca(bool incluiBaixados) {
    // The caller reads these columns by position: 0 the vehicle, 1 its cost object, 2 the
    // description of that object. The LEFT JOIN keeps a vehicle without a cost object in the
    // result, with nulls at 1 and 2. Spaces are removed from the stored plate, so the parameter
    // has to come without them too.
    QStringList sql{QStringLiteral("SELECT E.CODIGO_EQUIPAMENTO, E.CODIGO_OBJETO_CUSTO, O.DESCRICAO"),
                    QStringLiteral("  FROM VELDA_FRO.EQUIPAMENTO E"),
                    QStringLiteral("  LEFT JOIN VELDA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = "
                                   "E.CODIGO_OBJETO_CUSTO"),
                    QStringLiteral(" WHERE REPLACE(E.NUMERO_PLACA, ' ', '') = :PLACA")};
    // Without written-off vehicles the lookup is limited to those that have no date in DATA_BAIXA.
    if (!incluiBaixados)
        sql << QStringLiteral("   AND E.DATA_BAIXA IS NULL");
    return sql;
}

// Repeats the conditions of pesquisaMaterialPlaca(), so typing a code and picking it from the list
// accept the same materials. A change to one belongs in the other.
QStringList materialDePara() {
    return {QStringLiteral("SELECT M.NOME FROM VELDA_MAT.MATERIAL M"),
            QStringLiteral(" WHERE M.SITUACAO = 'D' AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
            QStringLiteral("   AND EXISTS (SELECT 1 FROM VELDA_FRO.MATERIAL_DE_PARA_EPTA D"),
            QStringLiteral("                WHERE D.CODIGO_MATERIAL_PARA = M.CODIGO_MATERIAL)")};
}

// Like the vehicle list behind the button, this does not look at DATA_BAIXA, unlike the search by
// plate.
QStringList veiculoPorCodigo() {
    return {QStringLiteral("SELECT CODIGO_EQUIPAMENTO FROM VELDA_FRO.EQUIPAMENTO"),
            QStringLiteral(" WHERE CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO")};
}

QStringList contaContabil() {
    // The validator reads positions 0, 3 and 4 of this row, so columns may be added at the end but
    // not in between. The conditions match those of pesquisaContaContabil().
    return {QStringLiteral("SELECT C.CODIGO_CONTA_CONTABIL, C.CONTA, C.CLASSIFICACAO, C.DESCRICAO, "
                           "C.POSSUI_CENTRO_CUSTO"),
            QStringLiteral("  FROM VELDA_FIS.CONTA_CONTABIL C"),
            QStringLiteral(" WHERE C.CONTA = :CONTA"),
            QStringLiteral("   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN"),
            QStringLiteral("        (SELECT F.CODIGO_EMPRESA FROM VELDA_FIS.FILIAL F"),
            QStringLiteral("          WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"),
            QStringLiteral("   AND C.ATIVA = 1"),
            QStringLiteral("   AND VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0")};
}

QStringList objetoCusto() {
    return {QStringLiteral("SELECT DESCRICAO FROM VELDA_GER.OBJETO_CUSTO"),
            QStringLiteral(" WHERE ATIVO = 1 AND CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO")};
}

// The first row of a lookup, column by column; empty when there is none.
QVariantList primeiraLinha(const QStringList& sql, const std::function<void(Query&)>& parametros) {
    // The parameters exist once the statement is set and must be bound before it opens, hence this
    // order. Callers have to test the result for emptiness before using at(), which needs an
    // existing position.
    Query query;
    query.sql().setLines(sql);
    parametros(query);
    query.open();
    QVariantList row;
    if (!query.isEmpty())
        for (int i = 0; i < query.fieldCount(); ++i)
            row << query.field(i).value();
    return row;
}

// Text of blanks alone counts as empty, which also covers a masked plate cell in which nothing was
// typed.
bool vazio(const QVariant& value) {
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// A code typed into a numeric cell; a text that is no number cannot be looked up.
std::optional<qint64> codigoNumerico(const QVariant& value) {
    bool ok = false;
    // Whole numbers only: " 15 " gives 15, while "12,5", "abc" and a number too large for 64 bits
    // give nothing.
    const qint64 code = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return code;
}

// Refused in the cell, so the row keeps its previous values and the text stays for correction.
CellValidation naoNumerico(const QVariant& value) {
    return CellValidation::refuse(
        QStringLiteral("Valor inválido: \"%1\" não é um código numérico.").arg(value.toString().trimmed()));
}

QString textoCodigo(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && number == double(qint64(number)))
        return QString::number(qint64(number));
    return value.toString().trimmed();
}

// Sets a field, putting the row in edit first when the value really changes.
void definir(Query& query, const QString& field, const QVariant& value) {
    Field& f = query.fieldByName(field);
    // Null is compared apart from the value, since a null could otherwise pass for a zero or an
    // empty text. Returning here also matters for the plates: opening an edit there puts the
    // settings row in edit as well.
    if (f.value() == value && f.value().isNull() == value.isNull())
        return;
    if (!query.isEditing())
        query.edit();
    f.setValue(value);
}

// Goes through definir(), so fields that are already empty do not put the row in edit.
void limpar(Query& query, const QStringList& fields) {
    for (const QString& field : fields)
        definir(query, field, QVariant());
}

// Opens the shared search window over a statement and returns the chosen row's first column. The
// callers take a null answer as nothing chosen and leave the row as it was. The window is made
// elsewhere, so its absence is reported as an error.
QVariant pesquisar(const QString& sql) {
    if (!framework::F_PesquisaGlobal5)
        throw shared::GeneralError(QStringLiteral("A janela de pesquisa não está disponível."));
    return framework::F_PesquisaGlobal5->Open(sql, 1, 2, 3, framework::pgWordSearch, QString());
}

GridColumn coluna(const char* field, const char* title, bool readOnly, bool button = false) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(title);
    c.readOnly = readOnly;
    c.hasButton = button;
    return c;
}

GridColumn colunaPlaca(const char* field) {
    GridColumn c = coluna(field, "Placa", false);
    // The mask puts a space after the third character, as in "ABC 1D23". The plate is stored with
    // it, so comparisons have to strip spaces on both sides.
    c.inputMask = QStringLiteral("AAA\\ 0A00;1; ");
    c.upperCase = true;
    return c;
}

} // namespace

// Builds the parameter page: the settings panel, the product and plate grids, and then the events
// and signals that tie them together. It runs once, from the constructor, after the tabs and data
// sources exist.
void TF_IntegracaoEPTA::buildParametros() {
    PanelParametros = new QWidget(tabParametros);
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
    // One button both starts and saves an edit. Its caption follows the state of the settings, see
    // habilitarEdicaoParametros() and qryParametrosAfterScroll().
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
    // Hidden and placed last: the two bands below take the first four columns, so the id stays
    // outside them.
    GridColumn idDePara = coluna("ID_MATERIAL_DE_PARA_EPTA", "Id", true);
    idDePara.visible = false;
    cxGridDeParaProdutosDBBandedTV->setColumns({
        coluna("CODIGO_MATERIAL_DE", "Código", true),
        coluna("DESCRICAO_MATERIAL_DE", "Descrição", true),
        coluna("CODIGO_MATERIAL_PARA", "Código", false, true),
        coluna("DESCRICAO_MATERIAL_PARA", "Descrição", true),
        idDePara,
    });
    // Two columns are titled "Código" and two "Descrição"; only the band above tells the source
    // material from the target.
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
    // The list is const, so each pair is taken as a copy, which can then be given its width.
    for (auto [column, width] : plateColumns) {
        column.width = width;
        plateGridColumns << column;
    }
    cxGridPlacasDBBandedTV->setColumns(plateGridColumns);
    // Six and six cover the 12 columns in order, so the second band starts at CONTA_CONTABIL.
    // Moving a column across that point changes the vehicle it seems to belong to.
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
    // Nothing is open yet. qryParametroPlacaAfterScroll() turns these on once the list has a row.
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

    auto* parametersLayout = new QVBoxLayout(tabParametros);
    parametersLayout->addWidget(PanelParametros);
    parametersLayout->addWidget(PageControl2, 1);

    // Dataset events.
    qryParametros.afterOpen = [this](Query& q) { qryParametrosAfterOpen(q); };
    // The events share the work: a key at insert, the rules before a post, where throwing stops
    // it, and the writing to the database after it. Code that calls post() on these datasets
    // therefore needs no applyUpdates() of its own.
    qryParametros.afterInsert = [this](Query& q) { qryParametrosAfterInsert(q); };
    qryParametros.afterPost = [this](Query& q) { qryParametrosAfterPost(q); };
    qryParametros.afterScroll = [this](Query& q) { qryParametrosAfterScroll(q); };
    qryDeParaProdutos.afterPost = [this](Query& q) { qryDeParaProdutosAfterPost(q); };
    qryParametroPlaca.afterInsert = [this](Query& q) { qryParametroPlacaAfterInsert(q); };
    qryParametroPlaca.beforePost = [this](Query& q) { qryParametroPlacaBeforePost(q); };
    qryParametroPlaca.afterPost = [this](Query& q) { qryParametroPlacaAfterPost(q); };
    qryParametroPlaca.afterScroll = [this](Query& q) { qryParametroPlacaAfterScroll(q); };
    // An empty list scrolls nowhere, yet its buttons must follow it.
    qryParametroPlaca.afterOpen = [this](Query& q) { qryParametroPlacaAfterScroll(q); };
    qryParametroPlaca.afterDelete = [this](Query& q) { qryParametroPlacaAfterScroll(q); };

    // Controls.
    const auto wire = [this](QAbstractButton* button, void (TF_IntegracaoEPTA::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { guarded(button, [&] { (this->*handler)(button); }); });
    };
    wire(btnTipoMovimentacaoREQ, &TF_IntegracaoEPTA::btnTipoMovimentacaoREQClick);
    wire(btnGravarConfiguracao, &TF_IntegracaoEPTA::btnGravarConfiguracaoClick);
    wire(btnIncluirPlaca, &TF_IntegracaoEPTA::btnIncluirPlacaClick);
    wire(btnAlterarPlaca, &TF_IntegracaoEPTA::btnAlterarPlacaClick);
    wire(btnExcluirPlaca, &TF_IntegracaoEPTA::btnExcluirPlacaClick);
    // Leaving the input looks the code up and fills in the description beside it.
    edtTipoMovimentacaoREQ->onExit = [this] {
        guarded(edtTipoMovimentacaoREQ, [this] { edtTipoMovimentacaoREQExit(edtTipoMovimentacaoREQ); });
    };
    // Every way of starting an edit on a plate, by button, by typing or by a validator, changes
    // the state of the source, so this one connection is enough to bring the settings into edit.
    connect(dsParametroPlaca, &platform::db::DataSource::stateChanged, this,
            [this] { guarded(dsParametroPlaca, [this] { dsParametroPlacaStateChange(dsParametroPlaca); }); });

    // The grids run their validators inside their own guard.
    cxGridDeParaProdutosDBBandedTV->setCellValidator([this](int column, const QVariant& typed) {
        if (cxGridDeParaProdutosDBBandedTV->fieldNameAt(column) == QLatin1String("CODIGO_MATERIAL_PARA"))
            return cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesValidate(typed);
        return CellValidation::accept();
    });
    connect(cxGridDeParaProdutosDBBandedTV, &platform::widgets::DbGrid::cellButtonClicked, this,
            [this](int column) {
                // The column is told by its field name, so the grid's columns can be reordered
                // without touching this.
                if (cxGridDeParaProdutosDBBandedTV->fieldNameAt(column) !=
                    QLatin1String("CODIGO_MATERIAL_PARA"))
                    return;
                guarded(cxGridDeParaProdutosDBBandedTV, [this] {
                    cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesButtonClick(
                        cxGridDeParaProdutosDBBandedTV);
                });
            });
    cxGridPlacasDBBandedTV->setCellValidator([this](int column, const QVariant& typed) {
        // Fields that have no branch here are accepted as typed. A new editable column with a rule
        // or derived fields needs its own branch.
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
        return CellValidation::accept();
    });
    // The four columns tested here are the ones created with a button; a new button column does
    // nothing until it is added to this chain.
    connect(cxGridPlacasDBBandedTV, &platform::widgets::DbGrid::cellButtonClicked, this, [this](int column) {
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

    // The page starts in view mode. This comes last because it changes controls created above.
    habilitarEdicaoParametros(false);
}

// Switches the settings inputs between view and edit. It touches the controls alone; putting the
// dataset in edit or posting it is up to the caller, and the two have to go together.
void TF_IntegracaoEPTA::habilitarEdicaoParametros(bool editavel) {
    const QPalette app = QApplication::palette();
    for (platform::widgets::DbEdit* edit : {edtTipoMovimentacaoREQ, edtCaminhoArquivo}) {
        edit->setReadOnly(!editavel);
        QPalette palette = edit->palette();
        // The colours come from the application's palette and not from the input's own, whose Base
        // was overwritten by the previous call. A read-only input gets the button colour and so
        // looks disabled.
        palette.setColor(QPalette::Base, app.color(editavel ? QPalette::Base : QPalette::Button));
        edit->setPalette(palette);
    }
    btnTipoMovimentacaoREQ->setEnabled(editavel);
    btnGravarConfiguracao->setText(editavel ? QStringLiteral("&Gravar") : QStringLiteral("&Editar"));
}

void TF_IntegracaoEPTA::qryParametrosAfterOpen(Query&) {
    habilitarEdicaoParametros(false);
}

// The key is needed as soon as the first settings row is appended, which happens when none exists
// yet.
void TF_IntegracaoEPTA::qryParametrosAfterInsert(Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("ID_PARAMETRO_EPTA"))
        .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_EPTA")));
}

// Writes the posted row at once and then clears it from the pending changes, so a post is all it
// takes to store the settings.
void TF_IntegracaoEPTA::qryParametrosAfterPost(Query& DataSet) {
    DataSet.applyUpdates();
    DataSet.commitUpdates();
}

void TF_IntegracaoEPTA::qryParametrosAfterScroll(Query& DataSet) {
    // The dataset's state decides, not the last click, so the caption stays right when the row
    // changes by other means.
    btnGravarConfiguracao->setText(DataSet.isEditing() ? QStringLiteral("&Gravar")
                                                       : QStringLiteral("&Editar"));
}

// Starts an edit of the settings or saves it, depending on the state of the dataset. A plate in
// edit has already put the settings in edit, so a click then posts the plate first and the
// settings after it. If the plate's rules refuse, the exception leaves here and both rows remain
// in edit.
void TF_IntegracaoEPTA::btnGravarConfiguracaoClick(QObject*) {
    // A plate row edited meanwhile is stored with the settings; its save rules may stop both here.
    if (qryParametroPlaca.isEditing())
        qryParametroPlaca.post();
    if (!qryParametros.isEditing()) {
        // Before the first save there is no settings row to edit, so one is appended.
        if (qryParametros.isEmpty())
            qryParametros.append();
        else
            qryParametros.edit();
        habilitarEdicaoParametros(true);
    } else {
        // The inputs are locked only after the post: if it throws, they stay open with what was
        // typed.
        qryParametros.post();
        habilitarEdicaoParametros(false);
    }
}

// Lets the user pick the movement type from a list. A cancelled search changes nothing.
void TF_IntegracaoEPTA::btnTipoMovimentacaoREQClick(QObject* Sender) {
    if (!btnTipoMovimentacaoREQ->isEnabled())
        return;
    edtTipoMovimentacaoREQ->setFocus();
    const QVariant codigo = pesquisar(pesquisaTipoMovimentacao());
    if (codigo.isNull())
        return;
    definir(qryParametros, kCodigoTipoMovimentacao, codigo);
    // Setting the field does not fill the description, so the handler that runs on leaving the
    // input is called here directly.
    edtTipoMovimentacaoREQExit(Sender);
}

void TF_IntegracaoEPTA::edtTipoMovimentacaoREQExit(QObject*) {
    // Passing through the input in view mode must neither look anything up nor show a warning.
    if (!qryParametros.isEditing())
        return;
    const QVariant codigo = qryParametros.fieldByName(kCodigoTipoMovimentacao).value();
    const QString descricao = QStringLiteral("DESCRICAO_TIPO_MOVIMENTACAO");
    // A code of zero is treated like an empty one: the description is removed and no warning
    // appears.
    if (codigo.isNull() || codigo.toDouble() == 0) {
        qryParametros.fieldByName(descricao).clear();
        return;
    }
    const QVariant encontrada =
        shared::GetCampo(QStringLiteral("VELDA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("DESCRICAO"),
                         QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), QString(), textoCodigo(codigo));
    if (!encontrada.isNull()) {
        qryParametros.fieldByName(descricao).setValue(encontrada);
        return;
    }
    // Only a warning: the code stays and may still be saved.
    platform::widgets::MessageBoxes::warning(
        QStringLiteral("Tipo de Movimentação inválida ou não cadastrada, por favor verifique"));
    edtTipoMovimentacaoREQ->setFocus();
}

// Picks the target material of a product from a list and stores it at once. Unlike the settings,
// the mapping has no save button: the post below fires the handler that writes the row.
void TF_IntegracaoEPTA::cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesButtonClick(QObject*) {
    Query& q = qryDeParaProdutos;
    // Products are not added here, so without a row there is nothing to assign a material to.
    if (!q.isActive() || q.isEmpty())
        return;
    const QVariant codigo = pesquisar(pesquisaMaterialPara());
    if (codigo.isNull())
        return;
    // The edit begins after a choice was made, so a cancelled search leaves the row untouched.
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("CODIGO_MATERIAL_PARA")).setValue(codigo);
    q.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_PARA"))
        .setValue(shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                   QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("SITUACAO = 'D'"),
                                   textoCodigo(codigo)));
    q.post();
}

CellValidation TF_IntegracaoEPTA::cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesValidate(
    const QVariant& DisplayValue) {
    Query& q = qryDeParaProdutos;
    // Emptying the cell takes the description away with it. This path does not post the row.
    if (vazio(DisplayValue)) {
        limpar(q, {QStringLiteral("DESCRICAO_MATERIAL_PARA")});
        return CellValidation::accept();
    }
    const std::optional<qint64> numero = codigoNumerico(DisplayValue);
    if (!numero)
        return naoNumerico(DisplayValue);
    const qint64 codigo = *numero;
    // The name is looked up before a field is changed, so an unknown code is refused with the row
    // as it was.
    const QVariant nome = shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                           QStringLiteral("CODIGO_MATERIAL"),
                                           QStringLiteral("SITUACAO = 'D'"), QString::number(codigo));
    if (nome.isNull())
        return CellValidation::refuse(
            QStringLiteral("Operação não permitida! Material não localizado. Por favor verifique"));
    definir(q, QStringLiteral("CODIGO_MATERIAL_PARA"), double(codigo));
    definir(q, QStringLiteral("DESCRICAO_MATERIAL_PARA"), nome);
    // Fires qryDeParaProdutosAfterPost(), so an accepted code is in the database as soon as the
    // cell is left.
    q.post();
    return CellValidation::accept();
}

void TF_IntegracaoEPTA::qryDeParaProdutosAfterPost(Query& DataSet) {
    DataSet.applyUpdates();
    DataSet.commitUpdates();
}

// Shared by both plate columns; `destino` selects the target plate. The source plate fills its
// vehicle, that vehicle's cost object and also the target's cost object as a first proposal. If
// the source has cost object 7, both pairs get 7; a target plate with 9 then changes only the
// second pair to 9. Entering the source plate again overwrites that. No plate is refused, even one
// without a vehicle.
CellValidation TF_IntegracaoEPTA::validarPlaca(const QVariant& typed, bool destino) {
    Query& q = qryParametroPlaca;
    const QString placa = destino ? QStringLiteral("PLACA_PARA") : QStringLiteral("PLACA");
    // The fields that depend on the plate. They have to match the ones set at the end of the
    // method, or values of the previous vehicle would stay in the row.
    const QStringList limpos =
        destino
            ? QStringList{QStringLiteral("CODIGO_EQUIPAMENTO_PARA"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                          QStringLiteral("DESC_OBJETO_CUSTO")}
            : QStringList{QStringLiteral("CODIGO_EQUIPAMENTO"), QStringLiteral("CODIGO_OBJETO_CUSTO_VEICULO"),
                          QStringLiteral("DESC_OBJETO_CUSTO_VEICULO"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                          QStringLiteral("DESC_OBJETO_CUSTO")};
    if (vazio(typed)) {
        limpar(q, limpos);
        return CellValidation::accept();
    }
    // The statement compares plates without spaces: "ABC 1D23" is searched as "ABC1D23". The text
    // as typed is what gets stored.
    QString semEspacos = typed.toString();
    semEspacos.remove(QLatin1Char(' '));
    // A written-off vehicle may still be the target of a plate, never the plate itself.
    const QVariantList veiculo = primeiraLinha(veiculoPorPlaca(destino), [&](Query& query) {
        query.paramByName(QStringLiteral("PLACA")).setAsString(semEspacos);
    });
    // Stored before the result is looked at, so a plate that matches no vehicle is kept and only
    // its derived fields are cleared.
    definir(q, placa, typed.toString());
    if (veiculo.isEmpty()) {
        limpar(q, limpos);
        return CellValidation::accept();
    }
    if (destino) {
        definir(q, QStringLiteral("CODIGO_EQUIPAMENTO_PARA"), veiculo.at(0));
    } else {
        // A vehicle without a cost object has nulls at 1 and 2, which then clear the fields
        // instead of leaving the old object there.
        definir(q, QStringLiteral("CODIGO_EQUIPAMENTO"), veiculo.at(0));
        definir(q, QStringLiteral("CODIGO_OBJETO_CUSTO_VEICULO"), veiculo.at(1));
        definir(q, QStringLiteral("DESC_OBJETO_CUSTO_VEICULO"), veiculo.at(2));
    }
    // Done for both plates: the object the supply is charged to comes from the plate entered last.
    definir(q, QStringLiteral("CODIGO_OBJETO_CUSTO"), veiculo.at(1));
    definir(q, QStringLiteral("DESC_OBJETO_CUSTO"), veiculo.at(2));
    return CellValidation::accept();
}

CellValidation
TF_IntegracaoEPTA::cxGridPlacasDBBandedTVPLACAPropertiesValidate(const QVariant& DisplayValue) {
    return validarPlaca(DisplayValue, false);
}

CellValidation
TF_IntegracaoEPTA::cxGridPlacasDBBandedTVPLACA_PARAPropertiesValidate(const QVariant& DisplayValue) {
    return validarPlaca(DisplayValue, true);
}

// Makes sure there is a row that can be written to before a search button fills it. On an empty
// list it appends one, which draws a new key; either way the change of state brings the settings
// into edit.
void TF_IntegracaoEPTA::editarPlaca() {
    Query& q = qryParametroPlaca;
    if (q.isEditing())
        return;
    if (q.isEmpty())
        q.append();
    else
        q.edit();
}

// Picks the material of a plate from a list. The row is not posted, unlike in the product grid: it
// stays in edit until the settings are saved or the row is posted by another action.
void TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesButtonClick(QObject*) {
    const QVariant codigo = pesquisar(pesquisaMaterialPlaca());
    if (codigo.isNull())
        return;
    editarPlaca();
    qryParametroPlaca.fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(codigo);
    qryParametroPlaca.fieldByName(QStringLiteral("NOME"))
        .setValue(shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                   QStringLiteral("CODIGO_MATERIAL"), QString(), textoCodigo(codigo)));
}

CellValidation
TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesValidate(const QVariant& DisplayValue) {
    Query& q = qryParametroPlaca;
    // Code and name are cleared together, so a name cannot stay behind without its code.
    const QStringList campos{QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("NOME")};
    if (vazio(DisplayValue)) {
        limpar(q, campos);
        return CellValidation::accept();
    }
    const std::optional<qint64> numero = codigoNumerico(DisplayValue);
    if (!numero)
        return naoNumerico(DisplayValue);
    const qint64 codigo = *numero;
    const QVariantList material = primeiraLinha(materialDePara(), [&](Query& query) {
        query.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(double(codigo));
    });
    // Either the material does not exist with the required SITUACAO or no product maps to it. The
    // message box has already told the user, so the refusal carries no text of its own.
    if (material.isEmpty()) {
        platform::widgets::MessageBoxes::warning(QStringLiteral("Material não Informado no De Para!"));
        limpar(q, campos);
        return CellValidation::refuse();
    }
    definir(q, QStringLiteral("NOME"), material.at(0));
    definir(q, QStringLiteral("CODIGO_MATERIAL"), double(codigo));
    return CellValidation::accept();
}

// Picks the vehicle from a list that shows plates but answers with codes.
void TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesButtonClick(QObject*) {
    const QVariant codigo = pesquisar(pesquisaVeiculo());
    if (codigo.isNull())
        return;
    // Only the vehicle: the plate and the cost objects stay as they are.
    editarPlaca();
    qryParametroPlaca.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(codigo);
}

CellValidation
TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesValidate(const QVariant& DisplayValue) {
    // No other column is derived from the vehicle code, so there is nothing to clear along with
    // it.
    if (vazio(DisplayValue))
        return CellValidation::accept();
    const std::optional<qint64> numero = codigoNumerico(DisplayValue);
    if (!numero)
        return naoNumerico(DisplayValue);
    const qint64 codigo = *numero;
    const QVariantList veiculo = primeiraLinha(veiculoPorCodigo(), [&](Query& query) {
        query.paramByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setAsFloat(double(codigo));
    });
    if (veiculo.isEmpty()) {
        platform::widgets::MessageBoxes::warning(QStringLiteral("Equipamento não Informado no De Para!"));
        // The earlier vehicle is removed as well, so a refused code does not leave the row
        // pointing at the previous one.
        limpar(qryParametroPlaca, {QStringLiteral("CODIGO_EQUIPAMENTO")});
        return CellValidation::refuse();
    }
    definir(qryParametroPlaca, QStringLiteral("CODIGO_EQUIPAMENTO"), double(codigo));
    return CellValidation::accept();
}

// Picks the account from a list. The answer is the account's number, so the validator is called
// with it to find the internal code, the description and the cost centre flag, as for a typed
// number.
void TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesButtonClick(QObject*) {
    const QVariant conta = pesquisar(pesquisaContaContabil(shared::GetEmpresaAtual().toLongLong()));
    if (conta.isNull())
        return;
    // Puts a row in edit first: the validator writes into the current row, and on an empty list
    // there would be none.
    editarPlaca();
    // A refusal has already said why; the button has nothing to add.
    cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesValidate(conta.toString());
}

CellValidation
TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesValidate(const QVariant& DisplayValue) {
    Query& q = qryParametroPlaca;
    // These three come from the account and are cleared whenever it is not found. The number
    // itself is added to them only when the cell was emptied.
    const QStringList campos{QStringLiteral("DESCRICAO_CONTA_CONTABIL"),
                             QStringLiteral("CODIGO_CONTA_CONTABIL"), QStringLiteral("POSSUI_CENTRO_CUSTO")};
    if (vazio(DisplayValue)) {
        limpar(q, campos + QStringList{QStringLiteral("CONTA_CONTABIL")});
        return CellValidation::accept();
    }
    // The account's number is compared as text, so no check for digits is made here.
    const QString typed = DisplayValue.toString();
    const QVariantList conta = primeiraLinha(contaContabil(), [&](Query& query) {
        query.paramByName(QStringLiteral("CONTA")).setAsString(typed);
        query.paramByName(QStringLiteral("CODIGO_EMPRESA"))
            .setValue(shared::GetEmpresaAtual(), platform::db::ParamKind::Number);
    });
    // Clearing the internal code matters for the save: qryParametroPlacaBeforePost() tests that
    // field, so a row with an unknown account cannot be posted.
    if (conta.isEmpty()) {
        limpar(q, campos);
        return CellValidation::refuse(
            QStringLiteral("Operação não permitida! Conta Contábil não localizada. Por favor verifique."));
    }
    definir(q, QStringLiteral("CONTA_CONTABIL"), typed);
    definir(q, QStringLiteral("DESCRICAO_CONTA_CONTABIL"), conta.at(3));
    definir(q, QStringLiteral("CODIGO_CONTA_CONTABIL"), conta.at(0));
    // Kept in the row for the rule in qryParametroPlacaBeforePost() that demands a cost object
    // when this value is 1.
    definir(q, QStringLiteral("POSSUI_CENTRO_CUSTO"), conta.at(4));
    return CellValidation::accept();
}

void TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesButtonClick(QObject*) {
    const QVariant codigo = pesquisar(pesquisaObjetoCusto());
    if (codigo.isNull())
        return;
    editarPlaca();
    // The validator takes whole numbers as text, so a code of 15.0 is handed over as "15". It also
    // fills in the description.
    cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesValidate(textoCodigo(codigo));
}

CellValidation
TF_IntegracaoEPTA::cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesValidate(const QVariant& DisplayValue) {
    Query& q = qryParametroPlaca;
    // Emptying the cell is accepted even if the account demands a cost object; that rule is
    // checked when the row is posted, since the account may still change.
    if (vazio(DisplayValue)) {
        limpar(q, {QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESC_OBJETO_CUSTO")});
        return CellValidation::accept();
    }
    const std::optional<qint64> numero = codigoNumerico(DisplayValue);
    if (!numero)
        return naoNumerico(DisplayValue);
    const qint64 codigo = *numero;
    const QVariantList objeto = primeiraLinha(objetoCusto(), [&](Query& query) {
        query.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(double(codigo));
    });
    if (objeto.isEmpty()) {
        limpar(q, {QStringLiteral("DESC_OBJETO_CUSTO")});
        return CellValidation::refuse(
            QStringLiteral("Operação não permitida! Objeto Custo não localizada. Por favor verifique."));
    }
    // Replaces the object proposed by validarPlaca(). Entering a plate afterwards sets it anew
    // from the vehicle.
    definir(q, QStringLiteral("CODIGO_OBJETO_CUSTO"), double(codigo));
    definir(q, QStringLiteral("DESC_OBJETO_CUSTO"), objeto.at(0));
    return CellValidation::accept();
}

// The key is set as the row is appended, before the user has typed anything; a row that is given
// up leaves a gap in the sequence.
void TF_IntegracaoEPTA::qryParametroPlacaAfterInsert(Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("ID_PARAMETRO_PLACA_EPTA"))
        .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_PLACA_EPTA")));
}

// Holds the rules a plate row must meet to be stored: a plate, a material, an account and, if the
// account asks for it, a cost object. They are tested in that order and the first one broken gives
// the message.
void TF_IntegracaoEPTA::qryParametroPlacaBeforePost(Query& DataSet) {
    // Null, empty and blank values count as missing.
    const auto falta = [&](const char* field) {
        return vazio(DataSet.fieldByName(QString::fromLatin1(field)).value());
    };
    // For the account the internal code is tested and not the number shown: a number whose lookup
    // failed has no code. A row without a cost centre flag is taken as not needing a cost object.
    QString mensagem;
    if (falta("PLACA"))
        mensagem = QStringLiteral(
            "Operação não permitida! É obrigatório informar a Placa do Veículo. Por favor verifique.");
    else if (falta("CODIGO_MATERIAL"))
        mensagem =
            QStringLiteral("Operação não permitida! É obrigatório informar o Material. Por favor verifique.");
    else if (falta("CODIGO_CONTA_CONTABIL"))
        mensagem = QStringLiteral(
            "Operação não permitida! É obrigatório informar a Conta Contábil. Por favor verifique.");
    else if (!falta("POSSUI_CENTRO_CUSTO") &&
             DataSet.fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).value().toDouble() == 1 &&
             falta("CODIGO_OBJETO_CUSTO"))
        mensagem = QStringLiteral("Operação não permitida! A Conta Contábil informada exige um Objeto de "
                                  "Custo. Por favor verifique.");
    if (mensagem.isEmpty())
        return;
    // The message comes before the exception, which stops the post without a second message. It
    // also ends the action that called post(), so saving the settings or deleting the row goes no
    // further.
    platform::widgets::MessageBoxes::error(mensagem);
    // Told already: the row stays in edit with all its values.
    throw platform::widgets::SilentAbort();
}

// Reached only when the rules before the post let the row through.
void TF_IntegracaoEPTA::qryParametroPlacaAfterPost(Query& DataSet) {
    DataSet.applyUpdates();
    DataSet.commitUpdates();
}

// Matches the buttons to the list: editing and deleting need a row, adding does not. Besides
// scrolling, it runs after an open and after a delete, and is called once more at the end of
// btnExcluirPlacaClick().
void TF_IntegracaoEPTA::qryParametroPlacaAfterScroll(Query& DataSet) {
    const bool temLinha = DataSet.isActive() && !DataSet.isEmpty();
    btnAlterarPlaca->setEnabled(temLinha);
    btnExcluirPlaca->setEnabled(temLinha);
    btnIncluirPlaca->setEnabled(true);
}

void TF_IntegracaoEPTA::dsParametroPlacaStateChange(QObject*) {
    // A plate row is stored with the settings row ("&Gravar"), so the settings go into edit with it.
    if (!qryParametroPlaca.isEditing() || !qryParametros.isActive())
        return;
    // The settings may be in edit already, when the user pressed the button first. Otherwise they
    // are opened here, with a new row if none exists. When the plate is posted later the method
    // returns at its first test, so the settings remain in edit until they are saved themselves.
    if (!qryParametros.isEditing()) {
        if (qryParametros.isEmpty())
            qryParametros.append();
        else
            qryParametros.edit();
    }
    // The dataset went into edit without the button, so the inputs and the caption have to be
    // brought in line here.
    habilitarEdicaoParametros(true);
}

// The append sets off two handlers: one gives the row its key, the other puts the settings in
// edit. The focus then goes to the grid so that typing can start there.
void TF_IntegracaoEPTA::btnIncluirPlacaClick(QObject*) {
    if (!btnIncluirPlaca->isEnabled())
        return;
    qryParametroPlaca.append();
    cxGridPlacasDBBandedTV->setFocus();
}

void TF_IntegracaoEPTA::btnAlterarPlacaClick(QObject*) {
    if (!btnAlterarPlaca->isEnabled())
        return;
    // The change of state also opens the settings for editing, so the save button then stores
    // both.
    qryParametroPlaca.edit();
    cxGridPlacasDBBandedTV->setFocus();
}

// Deletes the current plate after a confirmation and writes that to the database at once, without
// waiting for the settings to be saved.
void TF_IntegracaoEPTA::btnExcluirPlacaClick(QObject*) {
    if (!btnExcluirPlaca->isEnabled())
        return;
    if (platform::widgets::MessageBoxes::confirm(QStringLiteral("Confirma exclusão da placa?")) !=
        platform::widgets::mrYes)
        return;
    // An open edit is posted before the deletion and so has to pass the rules for saving; a row
    // that breaks them stops the method here, after its message.
    if (qryParametroPlaca.isEditing())
        qryParametroPlaca.post();
    qryParametroPlaca.deleteRecord();
    // The handler for afterDelete only refreshes the buttons, so unlike a post the deletion has to
    // be written out here.
    qryParametroPlaca.applyUpdates();
    qryParametroPlaca.commitUpdates();
    qryParametroPlacaAfterScroll(qryParametroPlaca);
}

} // namespace epta
