/*
 * Builds a browse form listing cost objects and a detail form that edits one of them, both reading
 * through the same data source. The browse form's constructor assigns the select and the insert,
 * update and delete statements, lays out the grid, and last creates the detail form on
 * DS_MainTable. Its new, change and delete handlers then hand MainTable to the detail form, which
 * does the work on the record. Whenever the detail form is shown, it reads the vehicles of the
 * cost object again. Public counters record how often some handlers ran.
 */
#include "ExampleScreens.h"

#include "framework/Form.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace formstest {

using platform::widgets::DbEdit;
using platform::widgets::DbGrid;
using platform::widgets::GridColumn;
using platform::widgets::guarded;

namespace {

GridColumn column(const QString& fieldName, const QString& caption) {
    GridColumn c;
    c.fieldName = fieldName;
    c.caption = caption;
    return c;
}

} // namespace

// The source comes from the creator, and TF_ObjetoCusto passes its own DS_MainTable. The vehicles
// have a separate query and source, because they are looked up by the cost object's code.
TF_ObjetoCustoDetalhe::TF_ObjetoCustoDetalhe(platform::db::DataSource* source, QWidget* parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ObjetoCustoDetalhe"));
    setWindowTitle(QStringLiteral("Objeto de Custo"));

    auto* form = new QFormLayout(clientArea());
    // Capturing by reference is sound because the lambda is called only inside this constructor,
    // while `source` and `form` still exist.
    const auto edit = [&](const QString& name, const QString& field, const QString& label) {
        auto* e = new DbEdit(clientArea());
        e->setObjectName(name);
        e->setDataSource(source);
        e->setDataField(field);
        form->addRow(label, e);
        return e;
    };
    edtCodigo =
        edit(QStringLiteral("edtCodigo"), QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Código"));
    edtDescricao =
        edit(QStringLiteral("edtDescricao"), QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    edtAtivo = edit(QStringLiteral("edtAtivo"), QStringLiteral("ATIVO"), QStringLiteral("Ativo (1/0)"));
    // edtDescricaoExit can throw SilentAbort, and nothing here catches it, so the exception
    // reaches whoever calls onExit.
    edtDescricao->onExit = [this] { edtDescricaoExit(); };

    mmoObservacao = new QPlainTextEdit(clientArea());
    mmoObservacao->setObjectName(QStringLiteral("mmoObservacao"));
    mmoObservacao->setFixedHeight(50);
    form->addRow(QStringLiteral("Observação"), mmoObservacao);

    qryVeiculos.setName(QStringLiteral("qryVeiculos"));
    // The query is not opened here: its one parameter depends on the current cost object, which
    // FormShow binds before each opening.
    qryVeiculos.sql().setLines({
        QStringLiteral("SELECT CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA"),
        QStringLiteral("  FROM VELDA_FRO.EQUIPAMENTO"),
        QStringLiteral(" WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY CODIGO_EQUIPAMENTO"),
    });
    dsVeiculos = new platform::db::DataSource(this);
    dsVeiculos->setDataSet(&qryVeiculos);
    grdVeiculos = new DbGrid(clientArea());
    grdVeiculos->setObjectName(QStringLiteral("grdVeiculos"));
    grdVeiculos->setDataSource(dsVeiculos);
    grdVeiculos->setColumns({
        column(QStringLiteral("CODIGO_EQUIPAMENTO"), QStringLiteral("Código")),
        column(QStringLiteral("DESCRICAO"), QStringLiteral("Veículo")),
        column(QStringLiteral("NUMERO_PLACA"), QStringLiteral("Placa")),
    });
    form->addRow(QStringLiteral("Veículos"), grdVeiculos);
    // Inside the lambda the parameter `column` hides the helper of the same name; it is the value
    // the grid's signal carries.
    connect(grdVeiculos, &DbGrid::titleClicked, this,
            [this](int column) { guarded(this, [&] { CliqueTitulo(grdVeiculos, column); }); });

    // Has to follow the creation of the edits, since edtCodigo has no initial value before that.
    ActiveControl = edtCodigo;
}

void TF_ObjetoCustoDetalhe::FormCreate(QObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
}

// The base class prepares the form first, then the vehicles are read for the row MainTable stands
// on. If MainTable is null or closed, `code` stays an invalid QVariant and is bound as a null
// number; `CODIGO_OBJETO_CUSTO = NULL` is true for no row, so the grid is empty instead of keeping
// the previous object's vehicles.
void TF_ObjetoCustoDetalhe::FormShow(QObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    ++shows;
    qryVeiculos.close();
    QVariant code;
    if (MainTable && MainTable->isActive())
        code = MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    // The kind is stated explicitly because an empty QVariant carries no type from which it could
    // be derived.
    qryVeiculos.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))
        .setValue(code, platform::db::ParamKind::Number);
    qryVeiculos.open();
}

// The counter rises before the check, so refused exits count too. A text of blanks only is trimmed
// to nothing and refused like an empty one. The warning is shown before the throw, which then ends
// the caller's action.
void TF_ObjetoCustoDetalhe::edtDescricaoExit() {
    ++descricaoExits;
    if (edtDescricao->text().trimmed().isEmpty()) {
        platform::widgets::MessageBoxes::warning(QStringLiteral("Informe a descrição do objeto de custo."));
        throw platform::widgets::SilentAbort();
    }
}

TF_ObjetoCusto::TF_ObjetoCusto(QWidget* parent) : TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_ObjetoCusto"));
    setWindowTitle(QStringLiteral("Objetos de Custo"));

    // The two marker comments are part of the statement. The filter dialog writes its conditions
    // after the WHERE marker and keeps the sort part from the ORDER BY marker on, so both lines
    // must stay in this order.
    MainTable.sql().setLines({
        QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO"),
        QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY CODIGO_OBJETO_CUSTO"),
    });
    UPD_MainTable.insertSql().setLines({
        QStringLiteral("INSERT INTO VELDA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO)"),
        QStringLiteral("VALUES (:CODIGO_OBJETO_CUSTO, :DESCRICAO, :ATIVO)"),
    });
    // The row is found by the key it had before the edit, which lets the key itself change: going
    // from 100 to 105 sets 105 where the old code is 100. Matching on the new code would look for
    // a row that does not exist yet.
    UPD_MainTable.modifySql().setLines({
        QStringLiteral("UPDATE VELDA_GER.OBJETO_CUSTO"),
        QStringLiteral(
            "   SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, DESCRICAO = :DESCRICAO, ATIVO = :ATIVO"),
        QStringLiteral(" WHERE CODIGO_OBJETO_CUSTO = :OLD_CODIGO_OBJETO_CUSTO"),
    });
    UPD_MainTable.deleteSql().setLines({
        QStringLiteral("DELETE FROM VELDA_GER.OBJETO_CUSTO"),
        QStringLiteral(" WHERE CODIGO_OBJETO_CUSTO = :OLD_CODIGO_OBJETO_CUSTO"),
    });

    auto* layout = new QVBoxLayout(clientArea());
    auto* search = new QFormLayout;
    edtPesquisa = new QLineEdit(clientArea());
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    search->addRow(QStringLiteral("Pesquisa"), edtPesquisa);
    mmoNotas = new QPlainTextEdit(clientArea());
    mmoNotas->setObjectName(QStringLiteral("mmoNotas"));
    mmoNotas->setFixedHeight(40);
    search->addRow(QStringLiteral("Notas"), mmoNotas);
    layout->addLayout(search);
    grdObjetos = new DbGrid(clientArea());
    grdObjetos->setObjectName(QStringLiteral("grdObjetos"));
    grdObjetos->setDataSource(DS_MainTable);
    // Rows are changed through the detail form, not in the cells of the list.
    grdObjetos->setReadOnly(true);
    grdObjetos->setColumns({
        column(QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Código")),
        column(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")),
        column(QStringLiteral("ATIVO"), QStringLiteral("Ativo")),
    });
    // With a stretch of 1 against 0 for the search part, the grid takes the spare height.
    layout->addWidget(grdObjetos, 1);
    Grid = grdObjetos;

    connect(grdObjetos, &DbGrid::titleClicked, this,
            [this](int column) { guarded(this, [&] { CliqueTitulo(grdObjetos, column); }); });
    // B_NovoClick overrides nothing in the base class, so its button is connected here. The change
    // and delete handlers are virtual overrides and get no connection in this constructor.
    connect(B_Novo, &QAbstractButton::clicked, this,
            [this] { guarded(this, [this] { B_NovoClick(B_Novo); }); });

    // The three button handlers use this pointer without a check, so it has to be set before any
    // of them can run.
    F_ObjetoCustoDetalhe = framework::create<TF_ObjetoCustoDetalhe>(DS_MainTable, this);
}

TF_ObjetoCusto::~TF_ObjetoCusto() = default;

void TF_ObjetoCusto::B_NovoClick(QObject*) {
    F_ObjetoCustoDetalhe->NovoRegistro(MainTable);
}

// The base handler runs first; if it throws, the detail form is not opened for the record.
void TF_ObjetoCusto::B_AlteraClick(QObject* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    F_ObjetoCustoDetalhe->AlteraRegistro(MainTable);
}

// The count rises after the base handler returns and before the deletion is attempted, so it
// counts requests that got this far, whether or not a row is removed.
void TF_ObjetoCusto::B_ExcluiClick(QObject* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    ++exclusoes;
    F_ObjetoCustoDetalhe->ExcluiRegistro(MainTable, true, 0);
}

} // namespace formstest
