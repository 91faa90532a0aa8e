/*
 * Lets the user edit a list of filter criteria and rewrites the caller's query to match. The
 * criteria are records of the in-memory query Q_Criterio, shown through a fixed set of box rows
 * that slide over the records as m_topRecord changes; a change in a box is posted to its record at
 * once, and refreshRows carries the records back to the boxes. Filtro drives the whole: it shows
 * the dialog, builds the new WHERE lines, tries them on QryTeste and only then reopens the
 * caller's query, restoring the old statement if that fails. The caller fills criteria()
 * beforehand and reads it afterwards if OK() is true.
 */
#include "TF_FiltroGlobal2.h"

#include "ToolBarStrip.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace framework {

using platform::db::Query;
using platform::widgets::guarded;
using platform::widgets::MessageBoxes;
using Picture = platform::widgets::SpeedButton::Picture;

namespace {

// Shown both for a value that cannot be turned into a condition and for a statement the database
// refuses; only a bad date has its own message.
const QString kInvalidCriterion = QStringLiteral("Erro no Critério de Seleção!");
const QString kInvalidDate = QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");

// Left edge and width of the row boxes; the column labels of the heading stand over them.
constexpr int kConnectorX = 8, kConnectorW = 50;
// The columns stand 4 pixels apart: the connector ends at 8 + 50 = 58 and the field starts at 62,
// which ends at 224 before the operator at 228. The last box ends at 462 + 116 = 578, inside the
// row panel's width of 586, so a wider column means shifting those after it.
constexpr int kFieldX = 62, kFieldW = 162;
constexpr int kOperatorX = 228, kOperatorW = 110;
constexpr int kValue1X = 342, kValue1W = 116;
constexpr int kValue2X = 462, kValue2W = 116;
constexpr int kHeadingHeight = 40;

} // namespace

// Makes the browse screens open this dialog. The screen is the Qt parent, but the returned
// unique_ptr is the owner: it deletes the dialog first, and a deleted widget takes itself off its
// parent's list, so it is not deleted twice.
void TF_FiltroGlobal2::registerForBrowseScreens() {
    TF_EntryGrid5::setFilterDialogFactory(
        [](TF_EntryGrid5& owner) { return std::make_unique<TF_FiltroGlobal2>(&owner); });
}

// Leaves an empty factory behind, on which B_FiltroClick returns without opening anything.
void TF_FiltroGlobal2::unregisterForBrowseScreens() {
    TF_EntryGrid5::setFilterDialogFactory(nullptr);
}

// The box rows and the open list must both exist before the final refreshRows, which indexes rows
// up to kVisibleRows and reads the records.
TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    setFixedSize(602, 309);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip = std::make_unique<ToolBarStrip>(this, QStringLiteral("ToolBar2"), 76);
    Panel_ToolBar = m_strip->Panel_ToolBar;
    ToolBar2 = m_strip->toolBar;
    B_OK = m_strip->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), Picture::Ok);
    B_Cancela = m_strip->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), Picture::Cancel);
    for (auto* b : {B_OK, B_Cancela}) {
        b->setToolTip(QString());
        b->setFixedSize(76, 25);
    }
    layout->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kHeadingHeight);
    layout->addWidget(Panel1);
    Label1 = new QLabel(QStringLiteral("Critério de Seleção"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = formFont;
    headingFont.setPointSize(10);
    headingFont.setBold(true);
    Label1->setFont(headingFont);
    Label1->setGeometry(kConnectorX, 2, 220, 18);
    const auto columnLabel = [this](const QString& name, const QString& text, int x) {
        auto* l = new QLabel(text, Panel1);
        l->setObjectName(name);
        l->setGeometry(x, 24, 100, 14);
        return l;
    };
    Label2 = columnLabel(QStringLiteral("Label2"), QStringLiteral("Campo"), kFieldX);
    Label3 = columnLabel(QStringLiteral("Label3"), QStringLiteral("Operador"), kOperatorX);
    Label4 = columnLabel(QStringLiteral("Label4"), QStringLiteral("Valor"), kValue1X);
    const auto navigatorButton = [this](const QString& name, const QString& text, const QString& hint,
                                        int x) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setGeometry(x, 6, 25, 25);
        return b;
    };
    // The two buttons sit side by side at x = 544 and x = 569, each 25 wide, so the pair ends at
    // 594, 8 pixels from the right edge of the 602 wide window.
    DBNavigatorInsert = navigatorButton(QStringLiteral("DBNavigatorInsert"), QStringLiteral("+"),
                                        QStringLiteral("Inserir registro"), 602 - 8 - 50);
    DBNavigatorDelete = navigatorButton(QStringLiteral("DBNavigatorDelete"), QStringLiteral("−"),
                                        QStringLiteral("Excluir registro"), 602 - 8 - 25);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    DBCtrlGrid1 = new QFrame(body);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    // Exactly kVisibleRows whole rows fit, so no row is cut off at the bottom.
    DBCtrlGrid1->setFixedHeight(kVisibleRows * kRowHeight);
    bodyLayout->addWidget(DBCtrlGrid1, 1);
    DBCtrlGrid1ScrollBar = new QScrollBar(Qt::Vertical, body);
    DBCtrlGrid1ScrollBar->setObjectName(QStringLiteral("DBCtrlGrid1ScrollBar"));
    DBCtrlGrid1ScrollBar->setRange(0, 0);
    bodyLayout->addWidget(DBCtrlGrid1ScrollBar);
    layout->addWidget(body);
    // The rows are built once and reused; scrolling changes which records they show, not the
    // widgets.
    for (int i = 0; i < kVisibleRows; ++i)
        buildRow(i);

    Q_Criterio.setName(QStringLiteral("Q_Criterio"));
    FilterClauses::defineCriteriaList(Q_Criterio, Upd_Criterio);
    // Set before the list is opened or filled, so each inserted record passes through the
    // defaults.
    Q_Criterio.afterInsert = [this](Query& q) { Q_CriterioAfterInsert(q); };
    DS_Criterio = new platform::db::DataSource(this);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    DS_Criterio->setDataSet(&Q_Criterio);
    // A separate query for trying statements, so that a failing one never disturbs the caller's
    // query.
    QryTeste.setName(QStringLiteral("QryTeste"));
    QryTeste.setDatabaseName(QStringLiteral("Data_Base"));
    Q_Criterio.open();

    // The buttons only end the exec() call in Filtro; the criteria are judged there, after the
    // window has closed.
    connect(B_OK, &QToolButton::clicked, this, [this] { accept(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { reject(); });
    connect(DBNavigatorInsert, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { insertRow(); }); });
    connect(DBNavigatorDelete, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { deleteRow(); }); });
    // The bar counts from 0 and records count from 1: bar value 2 puts record 3 in the top row.
    connect(DBCtrlGrid1ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_topRecord = value + 1;
        refreshRows();
    });
    refreshRows();
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() {
    // The panel's boxes must not hear from the list while the window goes.
    delete DS_Criterio;
    DS_Criterio = nullptr;
    Q_Criterio.close();
}

// Creates the boxes of one row and connects them by row index. The handlers look up rows[index]
// and the record only when they run, because the record behind a row changes with scrolling and
// the list of rows may move its elements while it grows.
void TF_FiltroGlobal2::buildRow(int index) {
    Row row{};
    row.panel = new QFrame(DBCtrlGrid1);
    row.panel->setObjectName(QStringLiteral("DBCtrlGrid1Row%1").arg(index + 1));
    row.panel->setGeometry(0, index * kRowHeight, 586, kRowHeight);
    // The boxes of the criteria are written in bold navy.
    row.panel->setStyleSheet(QStringLiteral("QComboBox, QLineEdit { color: navy; font-weight: bold; }"));
    const auto combo = [&](const QString& name, int x, int w, const QStringList& items) {
        auto* c = new QComboBox(row.panel);
        c->setObjectName(name + QString::number(index + 1));
        c->setGeometry(x, 4, w, 21);
        c->addItems(items);
        // Qt selects the first item when items are added to an empty box; -1 leaves the box blank
        // until a record is shown in it.
        c->setCurrentIndex(-1);
        return c;
    };
    row.DBComboBox3 = combo(QStringLiteral("DBComboBox3_"), kConnectorX, kConnectorW,
                            {QStringLiteral("E"), QStringLiteral("OU")});
    // Its items come from refreshRows, since the field names are known only once Filtro has the
    // caller's query.
    row.DBComboBox1 = combo(QStringLiteral("DBComboBox1_"), kFieldX, kFieldW, {});
    row.DBComboBox2 = combo(QStringLiteral("DBComboBox2_"), kOperatorX, kOperatorW, FilterClauses::operators);
    row.DBComboBox2->setMaxVisibleItems(12);
    const auto edit = [&](const QString& name, int x, int w) {
        auto* e = new QLineEdit(row.panel);
        e->setObjectName(name + QString::number(index + 1));
        e->setGeometry(x, 4, w, 21);
        e->setMaxLength(40);
        // Sends the box's mouse and focus events through eventFilter, which sets its read-only
        // state before the box reacts.
        e->installEventFilter(this);
        return e;
    };
    row.DBEdit1 = edit(QStringLiteral("DBEdit1_"), kValue1X, kValue1W);
    row.DBEdit2 = edit(QStringLiteral("DBEdit2_"), kValue2X, kValue2W);
    rows << row;

    // Captured by value in the connections below, as they outlive this function.
    const auto guardedRow = [this](std::function<void()> act) { guarded(this, act); };
    // activated and textEdited are emitted for the user's actions only, not when refreshRows sets
    // an index or a text, so showing a record does not write it back.
    connect(row.DBComboBox3, &QComboBox::activated, this, [this, index, guardedRow] {
        guardedRow([this, index] { writeField(index, "CONECTOR", rows[index].DBComboBox3->currentText()); });
    });
    connect(row.DBComboBox1, &QComboBox::activated, this, [this, index, guardedRow] {
        guardedRow([this, index] { writeField(index, "CAMPO", rows[index].DBComboBox1->currentText()); });
    });
    connect(row.DBComboBox2, &QComboBox::activated, this,
            [this, index, guardedRow] { guardedRow([this, index] { DBComboBox2Change(index); }); });
    connect(row.DBEdit1, &QLineEdit::textEdited, this, [this, index, guardedRow](const QString& text) {
        guardedRow([this, index, text] { writeField(index, "VALOR1", text); });
    });
    connect(row.DBEdit2, &QLineEdit::textEdited, this, [this, index, guardedRow](const QString& text) {
        guardedRow([this, index, text] { writeField(index, "VALOR2", text); });
    });
}

// Maps a box row, counted from 0, to a record number, counted from 1; 0 means the row has no
// record. With m_topRecord 3 and four records, row 0 gives 3, row 1 gives 4 and row 2 gives 0.
int TF_FiltroGlobal2::recordOfRow(int row) const {
    const int record = m_topRecord + row;
    return record <= Q_Criterio.recordCount() ? record : 0;
}

// Reads by position instead of moving to the record. Records count from 1 and valueAt from 0,
// hence the minus one, so a caller must not pass the 0 that recordOfRow returns for an unused row.
QString TF_FiltroGlobal2::valueOf(int record, const char* fieldName) const {
    const platform::db::Field& f = Q_Criterio.fieldByName(QString::fromLatin1(fieldName));
    return Q_Criterio.valueAt(record - 1, f.index()).toString().trimmed();
}

// Posts one box's value to its record, for a text box on each keystroke. The record becomes the
// current one, which deleteRow falls back on. The rows are not refreshed here, because setting the
// text again would move the cursor of the box being typed in.
void TF_FiltroGlobal2::writeField(int row, const char* fieldName, const QString& value) {
    if (m_refreshing)
        return;
    const int record = recordOfRow(row);
    if (record == 0)
        return;
    Q_Criterio.setRecNo(record);
    Q_Criterio.edit();
    Q_Criterio.fieldByName(QString::fromLatin1(fieldName)).setAsString(value);
    Q_Criterio.post();
}

// Brings the scroll bar and all box rows in line with the list; to be called after records are
// added, removed or replaced. It accepts an m_topRecord that has gone out of range and corrects
// it.
void TF_FiltroGlobal2::refreshRows() {
    // While this is set, writeField and DBComboBox2Change ignore changes, so filling the boxes
    // cannot edit the list.
    m_refreshing = true;
    const int count = Q_Criterio.isActive() ? Q_Criterio.recordCount() : 0;
    const int maxTop = std::max(0, count - kVisibleRows);
    // With two records more than rows, maxTop is 2 and the top record may be 1 to 3. When
    // deletions shorten the list, the top moves back so that the rows stay filled; an empty list
    // gives 1.
    m_topRecord = std::clamp(m_topRecord, 1, maxTop + 1);
    {
        // Without the blocker setRange and setValue could emit valueChanged, whose handler calls
        // refreshRows again.
        const QSignalBlocker block(DBCtrlGrid1ScrollBar);
        DBCtrlGrid1ScrollBar->setRange(0, maxTop);
        DBCtrlGrid1ScrollBar->setPageStep(kVisibleRows);
        DBCtrlGrid1ScrollBar->setValue(m_topRecord - 1);
    }
    const auto show = [](QComboBox* box, const QString& value) {
        // findText gives -1 when there is no match; for an empty value that index goes on to
        // setCurrentIndex and leaves the box blank.
        int i = box->findText(value);
        if (i < 0 && !value.isEmpty()) {
            // A value the list does not offer (a field kept from an earlier statement) is still shown.
            box->addItem(value);
            i = box->count() - 1;
        }
        box->setCurrentIndex(i);
    };
    for (int i = 0; i < kVisibleRows; ++i) {
        Row& row = rows[i];
        const int record = recordOfRow(i);
        const bool used = record != 0;
        for (QWidget* w : {static_cast<QWidget*>(row.DBComboBox3), static_cast<QWidget*>(row.DBComboBox1),
                           static_cast<QWidget*>(row.DBComboBox2), static_cast<QWidget*>(row.DBEdit1),
                           static_cast<QWidget*>(row.DBEdit2)})
            w->setEnabled(used);
        // Refilled each time, since Filtro may have changed the field names and since this removes
        // a foreign value that show added for the record displayed here before.
        row.DBComboBox1->clear();
        row.DBComboBox1->addItems(m_fieldNames);
        if (!used) {
            for (QComboBox* c : {row.DBComboBox3, row.DBComboBox1, row.DBComboBox2})
                c->setCurrentIndex(-1);
            row.DBEdit1->clear();
            row.DBEdit2->clear();
            continue;
        }
        show(row.DBComboBox3, valueOf(record, "CONECTOR"));
        show(row.DBComboBox1, valueOf(record, "CAMPO"));
        show(row.DBComboBox2, valueOf(record, "OPERADOR"));
        row.DBEdit1->setText(valueOf(record, "VALOR1"));
        row.DBEdit2->setText(valueOf(record, "VALOR2"));
        // Comes after the texts, though its result depends only on the operator stored in the
        // record.
        applyValueBoxStates(i);
    }
    m_refreshing = false;
}

// Opens the value boxes that the record's operator uses: IGUAL takes the first only, ENTRE both,
// NULO neither. The operator is read from the list and not from its box, so a change must be
// posted before this is called. A row without a record has its boxes disabled anyway.
void TF_FiltroGlobal2::applyValueBoxStates(int row) {
    const int record = recordOfRow(row);
    const QString op = record ? valueOf(record, "OPERADOR") : QString();
    const auto set = [](QLineEdit* box, bool editable) {
        box->setReadOnly(!editable);
        box->setCursor(editable ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    };
    set(rows[row].DBEdit1, op != QLatin1String("NULO"));
    set(rows[row].DBEdit2, op == QLatin1String("ENTRE"));
}

// The filter sees an event before the box does, so the read-only state is current when the box
// handles it. The second box is checked on focus as well as on clicks, the first on a single press
// only. The event is always passed on to the base class.
bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::FocusIn) {
        for (int i = 0; i < rows.size(); ++i) {
            if (watched == rows[i].DBEdit1 && t == QEvent::MouseButtonPress)
                DBEdit1Click(i);
            else if (watched == rows[i].DBEdit2)
                DBEdit2Click(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Fills a new record so that it is a usable start: joined by E, compared with IGUAL. For rows
// copied in by the caller these values are only passing, as copyCriteria overwrites them.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    DataSet.fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    // A new row has no field chosen in its box yet: it starts on the query's first field.
    if (DataSet.fieldByName(QStringLiteral("CAMPO")).asString().trimmed().isEmpty())
        DataSet.fieldByName(QStringLiteral("CAMPO")).setAsString(CampoDefault);
}

// Stores the operator and, in the same edit, clears the values it does not use, so no hidden value
// is left in the record. Going from ENTRE with 10 and 20 to IGUAL keeps 10 and clears 20; going on
// to NULO clears 10 too.
void TF_FiltroGlobal2::DBComboBox2Change(int row) {
    const int record = recordOfRow(row);
    if (record == 0 || m_refreshing)
        return;
    const QString op = rows[row].DBComboBox2->currentText();
    Q_Criterio.setRecNo(record);
    Q_Criterio.edit();
    Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).setAsString(op);
    if (op == QLatin1String("NULO"))
        Q_Criterio.fieldByName(QStringLiteral("VALOR1")).clear();
    if (op != QLatin1String("ENTRE"))
        Q_Criterio.fieldByName(QStringLiteral("VALOR2")).clear();
    Q_Criterio.post();
    // Needed to show the cleared values and to switch the value boxes for the new operator.
    refreshRows();
}

void TF_FiltroGlobal2::DBEdit1Click(int row) {
    applyValueBoxStates(row);
}

void TF_FiltroGlobal2::DBEdit2Click(int row) {
    applyValueBoxStates(row);
}

// The record is posted straight after the append, with the defaults from Q_CriterioAfterInsert, so
// it exists even if the user types nothing.
void TF_FiltroGlobal2::insertRow() {
    if (Q_Criterio.isEditing())
        Q_Criterio.post();
    Q_Criterio.append();
    Q_Criterio.post();
    // The new row comes into view at the bottom of the panel.
    m_topRecord = std::max(1, Q_Criterio.recordCount() - kVisibleRows + 1);
    refreshRows();
    // The inverse of recordOfRow: with one record more than rows, m_topRecord becomes 2 and the
    // new record lands on the last row. The range test keeps the index valid if the current record
    // is not in view.
    const int row = Q_Criterio.recNo() - m_topRecord;
    if (row >= 0 && row < kVisibleRows)
        rows[row].DBComboBox1->setFocus();
}

// A click on a QToolButton does not take the focus by default, so the box the user was in still
// tells which row is meant.
void TF_FiltroGlobal2::deleteRow() {
    if (!Q_Criterio.isActive() || Q_Criterio.isEmpty())
        return;
    // The row whose box has the focus, else the current record.
    for (int i = 0; i < kVisibleRows; ++i)
        if (recordOfRow(i) && rows[i].panel->isAncestorOf(focusWidget()))
            Q_Criterio.setRecNo(recordOfRow(i));
    Q_Criterio.deleteRecord();
    // Also corrects m_topRecord when the deletion leaves the view past the end of the list.
    refreshRows();
}

// Tries a statement on QryTeste and returns the error text, or nothing when it opens. The caller's
// query is not touched, so a refusal needs no undoing.
std::optional<QString> TF_FiltroGlobal2::candidateFailure(const QStringList& lines,
                                                          const FilterClauses::Where& where) {
    QryTeste.close();
    QryTeste.sql().setLines(lines);
    bindSaved(QryTeste, where);
    std::optional<QString> failure;
    try {
        QryTeste.open();
    } catch (const platform::db::DatabaseError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Reached after success and failure alike, so the test query does not stay open.
    QryTeste.close();
    return failure;
}

// Sets the saved values by position first and the filter's by name second, and the order matters.
// If the saved list holds A and B, B from an earlier filter, and the statement now has A and a new
// C, the first loop puts B's value into C and the second replaces it. The statement's own
// parameters must therefore come first, in their old order.
void TF_FiltroGlobal2::bindSaved(Query& query, const FilterClauses::Where& where) const {
    for (int i = 0; i < ParametersValues.count() && i < query.params().count(); ++i)
        query.params().at(i).setValue(ParametersValues.at(i).value(), ParametersValues.at(i).kind());
    for (const FilterClauses::Parameter& p : where.params)
        query.paramByName(p.name).setValue(p.value, p.kind);
}

// Shows the dialog for MTable and applies the result. Until the tests have passed MTable is only
// read, so cancelling or entering a bad value leaves its rows and statement as they were. An
// accepted empty list is valid too: it removes the filter and counts as applied.
void TF_FiltroGlobal2::Filtro(Query& MTable) {
    m_fieldNames.clear();
    for (const platform::db::Field* f : MTable.fieldList())
        m_fieldNames << f->fieldName();
    // value(0) yields an empty string when the query has no fields, where an index access would
    // fail.
    CampoDefault = m_fieldNames.value(0);

    // Taken before the statement's text changes, because both the new statement and a restored one
    // need these values again.
    ParametersValues = MTable.params();
    // Empties the saved values on each way out, exceptions included.
    struct ClearSaved {
        platform::db::ParamList& saved;
        ~ClearSaved() { saved.clear(); }
    } clearSaved{ParametersValues};

    QStringList working = MTable.sql().lines();
    QStringList sortPart;

    if (!Q_Criterio.isActive())
        Q_Criterio.open();
    Q_Criterio.first();
    m_topRecord = 1;
    // Stays false through each early return and exception, which tells the caller to keep its own
    // criteria.
    m_OK = false;
    refreshRows();
    if (exec() != QDialog::Accepted)
        return;

    // The ordering is set aside in sortPart so that the new conditions can follow the statement's
    // own text; it is put back last.
    FilterClauses::cutStatement(working, sortPart);
    const QList<FilterCriterion> criteria = FilterClauses::readCriteria(Q_Criterio);
    // The names the statement itself uses; a previous filter's parameters went with its lines.
    const QStringList taken = platform::db::ParamList::namesInSql(working.join(QLatin1Char('\n')));
    FilterClauses::Where where;
    try {
        where = FilterClauses::where(criteria, MTable, taken);
    } catch (const FilterClauses::InvalidDate&) {
        MessageBoxes::error(kInvalidDate);
        // Leaves the whole command through B_FiltroClick up to guarded, after the message has been
        // shown; a bad value of another kind just returns.
        throw platform::widgets::SilentAbort();
    } catch (const FilterClauses::InvalidValue&) {
        MessageBoxes::error(kInvalidCriterion);
        return;
    }
    working += where.lines;

    // With criteria, where.lines has already opened the WHERE, so the test condition joins with
    // AND; without them it must open its own. Neither this line nor the ordering is part of the
    // statement kept in working.
    const QStringList candidate = working + QStringList{criteria.isEmpty() ? QStringLiteral("WHERE 1 = 0")
                                                                           : QStringLiteral("AND 1 = 0")};
    if (const std::optional<QString> failure = candidateFailure(candidate, where)) {
        // The user is told the criteria are wrong; what the database said stays at hand as the details.
        MessageBoxes::error(kInvalidCriterion, *failure);
        return;
    }

    // The statement that worked comes back should the new one still fail when the rows are read (the test
    // reads none): the list is never left closed on a statement that fails.
    const QStringList worked = MTable.sql().lines();
    MTable.close();
    MTable.sql().setLines(working + sortPart);
    bindSaved(MTable, where);
    try {
        MTable.open();
    } catch (...) {
        // The error is held here because the restore below can raise, and swallow, an error of its
        // own.
        const std::exception_ptr failure = std::current_exception();
        MTable.close();
        MTable.sql().setLines(worked);
        // An empty Where binds the saved values alone, which are the ones the old statement ran
        // with.
        bindSaved(MTable, {});
        try {
            MTable.open();
        } catch (const std::exception&) {
            // The list stays closed; the error the user must read is the one of the new criteria.
        }
        std::rethrow_exception(failure);
    }
    // Set last, when the rows of the new statement are open.
    m_OK = true;
}

} // namespace framework
