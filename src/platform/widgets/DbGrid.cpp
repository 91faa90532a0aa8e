/*
 * Shows a dataset in a table and keeps the table's current cell and the dataset's current record
 * in step. Dataset signals arrive in followDataSet(), user moves in currentChanged(); m_syncing is
 * raised around each side's move so that it does not echo back as a new one. Editing bypasses Qt's
 * own commit: commitData() or currentChanged() hands the editor to commitEditor(), which validates
 * through the model and then writes. A refusal is remembered in m_keepEditor, which the
 * closeEditor() call that follows consumes, so commitData() has to come before closeEditor().
 */
#include "DbGrid.h"

#include "Application.h"
#include "DbGridDelegate.h"
#include "DbGridModel.h"
#include "MaskedEdit.h"
#include "platform/db/DataSource.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <cmath>

namespace platform::widgets {

using db::DataSource;
using db::FieldKind;
using db::Query;

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_model(new DbGridModel(this)) {
    setModel(m_model);
    setItemDelegate(new DbGridDelegate(this));
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    verticalHeader()->hide();
    // Fixed row heights: a view over thousands of rows never measures them one by one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // A title click is just reported; sorting and the indicator are left to whoever listens.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { emit titleClicked(column); });
}

DbGrid::~DbGrid() = default;

void DbGrid::setDataSource(DataSource* source) {
    // Without this a former source would go on moving the grid after being replaced.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // The model hears the source first, so the rows are in place when the grid follows the current record.
    m_model->setDataSource(source);
    if (source) {
        m_connections << connect(source, &DataSource::dataSetChanged, this,
                                 [this] {
                                     // A changed dataset can bring other fields, so widths and
                                     // hidden columns are set again before a current cell is
                                     // chosen among the visible ones.
                                     applyColumnLayout();
                                     followDataSet();
                                 })
                      << connect(source, &DataSource::scrolled, this, [this] { followDataSet(); })
                      << connect(source, &DataSource::rowInserted, this, [this] { followDataSet(); })
                      << connect(source, &DataSource::rowRemoved, this, [this] { followDataSet(); });
    }
    // Run once by hand because the signals tell of later changes only; with a null source this
    // also brings the grid to its state without data.
    applyColumnLayout();
    followDataSet();
}

DataSource* DbGrid::dataSource() const {
    return m_model->dataSource();
}

void DbGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    applyColumnLayout();
    followDataSet();
}

QList<GridColumn> DbGrid::columns() const {
    return m_model->effectiveColumns();
}

int DbGrid::columnCount() const {
    return m_model->columnCount();
}

QString DbGrid::fieldNameAt(int column) const {
    return m_model->fieldNameAt(column);
}

int DbGrid::columnOfField(const QString& fieldName) const {
    return m_model->columnOfField(fieldName);
}

bool DbGrid::isReadOnly() const {
    return m_model->isReadOnly();
}

// A read-only grid selects whole rows and opens no editors. The triggers restored in the other
// branch must match those of the constructor, or a grid switched to read-only and back would edit
// differently.
void DbGrid::setReadOnly(bool readOnly) {
    m_model->setReadOnly(readOnly);
    if (readOnly) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionBehavior(QAbstractItemView::SelectRows);
    } else {
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        setSelectionBehavior(QAbstractItemView::SelectItems);
    }
}

int DbGrid::selectedColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

// Keeps the current row, or takes the dataset's when no cell is current. A column or row out of
// range leaves the grid as it was.
void DbGrid::setSelectedColumn(int column) {
    if (column < 0 || column >= m_model->columnCount())
        return;
    Query* q = m_model->query();
    int row = currentIndex().isValid() ? currentIndex().row() : (q ? q->currentRow() : -1);
    if (row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, column));
}

void DbGrid::setCellValidator(Validator validator) {
    m_model->setCellValidator(std::move(validator));
}

// The delegate asks for the styler at each paint, so a repaint is enough to apply it; an empty
// styler brings back the usual drawing.
void DbGrid::setCellStyler(Styler styler) {
    m_styler = std::move(styler);
    viewport()->update();
}

Qt::SortOrder DbGrid::sortOrder(int column) const {
    return column == m_sortColumn ? m_sortOrder : Qt::AscendingOrder;
}

// -1 stands for no sorted column, hence the test for a negative argument, which would otherwise
// match it.
bool DbGrid::isSorted(int column) const {
    return column >= 0 && column == m_sortColumn;
}

// Changes the mark in the header and the remembered state, not the order of the rows. A negative
// column hides the mark.
void DbGrid::setSortIndicator(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column, order);
}

// With nothing sorted, calls for columns 2, 2, 2 and 3 answer ascending, descending, ascending,
// ascending.
Qt::SortOrder DbGrid::toggleSortIndicator(int column) {
    const Qt::SortOrder next =
        isSorted(column) && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    setSortIndicator(column, next);
    return next;
}

void DbGrid::clearSortIndicator() {
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

// fitWidth() measures captions in this font, so the change counts from the next
// applyColumnLayout() on.
void DbGrid::setTitlesBold(bool bold) {
    m_titlesBold = bold;
    QFont f = horizontalHeader()->font();
    f.setBold(bold);
    horizontalHeader()->setFont(f);
}

// The column must be a valid position in effectiveColumns(); it is not checked here. The wider of
// caption and content wins. For a number column with characters 7 pixels wide and a caption of 50,
// that is max(50 + 16, 70 + 10) = 80, or 98 with a button.
int DbGrid::fitWidth(int column) const {
    const QList<GridColumn>& columns = m_model->effectiveColumns();
    const GridColumn& c = columns[column];
    int chars = 15;
    if (db::Field* f = m_model->fieldAt(column)) {
        switch (f->kind()) {
        case FieldKind::Number:
        case FieldKind::DateTime:
            chars = 10;
            break;
        case FieldKind::Text:
            // A text field of size 60 is measured as 40 characters, one of size 8 as 8, and one
            // without a size as 15.
            chars = f->size() > 0 ? std::min(f->size(), 40) : 15;
            break;
        case FieldKind::LargeText:
        case FieldKind::Bytes:
            chars = 30;
            break;
        }
    }
    // Measured from the field's declared width, not from the rows: a large list opens at once.
    const QFontMetrics fm = fontMetrics();
    const QFontMetrics header(horizontalHeader()->font());
    const QString caption = m_model->headerData(column, Qt::Horizontal).toString();
    // A character's width from what the grids mostly show, upper case and digits: the font's own average
    // is not to be trusted (the bitmap-derived "MS Sans Serif" file declares one of hundreds of pixels).
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const double charWidth = double(fm.horizontalAdvance(sample)) / sample.size();
    int width = std::max(header.horizontalAdvance(caption) + 16, int(std::ceil(charWidth * chars)) + 10);
    if (c.hasButton)
        width += 18;
    return width;
}

// A width of zero or less in the column means that fitWidth() decides.
void DbGrid::applyColumnLayout() {
    const QList<GridColumn>& columns = m_model->effectiveColumns();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns[i].visible);
        setColumnWidth(i, columns[i].width > 0 ? columns[i].width : fitWidth(i));
    }
}

// Falls back to column 0 when all are hidden, and to -1 when there are no columns.
int DbGrid::firstVisibleColumn() const {
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!isColumnHidden(i))
            return i;
    return m_model->columnCount() > 0 ? 0 : -1;
}

// Moves the current cell to the dataset's record, staying in the same column. The m_syncing test
// ignores signals the dataset sends while currentChanged() is moving it, and the flag raised below
// keeps currentChanged() from sending this move back to the dataset.
void DbGrid::followDataSet() {
    if (m_syncing)
        return;
    Query* q = m_model->query();
    const int row = q && q->isActive() ? q->currentRow() : -1;
    m_syncing = true;
    // No active query, no current record, or a row the model does not have: the grid is left
    // without a current cell.
    if (row < 0 || row >= m_model->rowCount()) {
        if (currentIndex().isValid())
            selectionModel()->clearCurrentIndex();
    } else {
        int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
        if (column >= 0 && (currentIndex().row() != row || currentIndex().column() != column)) {
            setCurrentIndex(m_model->index(row, column));
        }
        // Done even when the cell was already current, since the user may have scrolled it out of
        // view.
        if (column >= 0)
            scrollTo(m_model->index(row, column));
    }
    m_syncing = false;
}

QVariant DbGrid::editorValue(QWidget* editor) const {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        return memo->toPlainText();
    // Tested ahead of QLineEdit so that a masked editor answers with value() and not with its
    // text().
    if (auto* masked = qobject_cast<MaskedEdit*>(editor))
        return masked->value();
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    // Other editors are read through their Qt user property, the one marked as holding the
    // widget's value.
    const QByteArray name = editor->metaObject()->userProperty().name();
    return editor->property(name.constData());
}

// The value is read once, before validation, so what is checked is what gets written. m_reporting
// stays up through both steps, because a message box shown by either takes the focus from the
// editor and makes Qt call commitData() again in the middle of this call.
bool DbGrid::commitEditor(QWidget* editor, const QModelIndex& index) {
    const QVariant typed = editorValue(editor);
    m_reporting = true;
    const CellValidation answer = m_model->validate(index, typed);
    bool written = false;
    if (answer.accepted)
        written = m_model->writeCell(index, typed);
    m_reporting = false;
    return written;
}

void DbGrid::commitData(QWidget* editor) {
    if (m_reporting) {
        // Focus went to a message box raised by the validation under way: that one decides.
        m_keepEditor = true;
        return;
    }
    const QModelIndex index = indexOfEditor(editor);
    // An editor that is not the one recorded in m_editIndex is neither written nor kept open.
    m_keepEditor = index.isValid() && !commitEditor(editor, index);
}

void DbGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_keepEditor) {
        // A refused value stays in its cell, in its editor, for the user to correct.
        m_keepEditor = false;
        // While a validation is still reporting, the focus belongs to its message box and is not
        // pulled back.
        if (!m_reporting)
            editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// m_editIndex is persistent, so it still points to the right cell after rows are inserted or
// removed above it. It is not reset when an editor closes, which is why the widget is compared
// too.
QModelIndex DbGrid::indexOfEditor(QWidget* editor) const {
    if (m_editIndex.isValid() && indexWidget(m_editIndex) == editor)
        return m_editIndex;
    return {};
}

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = QTableView::edit(index, trigger, event);
    // Qt also answers true when a click on a selected cell merely schedules the edit; no editor
    // exists then, and the index is recorded on the later call that opens it.
    if (started && indexWidget(index))
        m_editIndex = index;
    return started;
}

// Runs for moves by the user and by the code alike. It first settles an open editor, then lets Qt
// update the view, then moves the dataset; a refusal at the first step stops the other two.
void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (!m_syncing && !m_model->isFollowing() && previous.isValid() && previous == QModelIndex(m_editIndex) &&
        current != previous) {
        if (QWidget* editor = indexWidget(previous)) {
            // Leaving a cell being edited validates it first; a refusal keeps the cell current.
            if (!commitEditor(editor, previous)) {
                // Restoring the cell calls this method again; with the flag up, that inner call
                // neither validates the editor again nor moves the dataset.
                m_syncing = true;
                selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
                m_syncing = false;
                editor->setFocus();
                return;
            }
            // The base version is called to get past m_keepEditor, and before the base
            // currentChanged(), which would otherwise find the editor open and commit it a second
            // time.
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    QTableView::currentChanged(current, previous);
    if (m_syncing || m_model->isFollowing() || !current.isValid())
        return;
    Query* q = m_model->query();
    if (!q || !q->isActive() || q->currentRow() == current.row())
        return;
    // A click or a key moved the grid: the dataset follows (posting an edited record first). When it
    // cannot move, the grid goes back to the dataset's record.
    bool moved = false;
    guarded(this, [&] {
        m_syncing = true;
        try {
            // Rows count from 0 and record numbers from 1: row 4 is record 5.
            q->setRecNo(current.row() + 1);
        } catch (...) {
            // Lowered before the exception leaves, or the followDataSet() below would return at
            // once and the grid would stay on the wrong row.
            m_syncing = false;
            throw;
        }
        m_syncing = false;
        moved = true;
    });
    if (!moved)
        followDataSet();
}

// A press on a cell's button is handled here and not passed on, so it does not start an edit.
void DbGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const QList<GridColumn>& columns = m_model->effectiveColumns();
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() < columns.size() &&
        columns[index.column()].hasButton &&
        DbGridDelegate::buttonRect(visualRect(index)).contains(event->position().toPoint())) {
        setCurrentIndex(index);
        // Making the cell current can fail, when an open editor's value is refused or the dataset
        // cannot move. The button then does nothing, so its listeners can rely on the current
        // record being the one clicked.
        if (currentIndex() == index)
            emit cellButtonClicked(index.column());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    // Sent for a double click on any cell, also where the same click opens an editor.
    if (index.isValid())
        emit recordDoubleClicked();
}

} // namespace platform::widgets
