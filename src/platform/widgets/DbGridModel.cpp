/*
 * Presents the dataset behind a DataSource to Qt views as a table. Signals of the source arrive in
 * the handlers near the end, which keep a cached row count and column list in step with the
 * dataset and pass each change on as a model insert, remove, reset or dataChanged. Cells are read
 * from the dataset by row and field index as the views ask for them. A typed value goes through
 * validate and then writeCell, and both first move the dataset to the edited row.
 */
#include "DbGridModel.h"

#include "Application.h"
#include "CellToolTip.h"
#include "platform/db/DataSource.h"

#include <stdexcept>

namespace platform::widgets {

using db::DataSource;
using db::Field;
using db::FieldKind;
using db::Query;

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent) {}

DbGridModel::~DbGridModel() = default;

// The connection handles are kept so that exactly the links made in setDataSource are dropped,
// whatever else listens to the same source.
void DbGridModel::disconnectSource() {
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

void DbGridModel::setDataSource(DataSource* source) {
    if (m_source == source)
        return;
    disconnectSource();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::dataSetChanged, this, &DbGridModel::onDataSetChanged)
                      << connect(source, &DataSource::dataChanged, this, &DbGridModel::onDataChanged)
                      << connect(source, &DataSource::rowInserted, this, &DbGridModel::onRowInserted)
                      << connect(source, &DataSource::rowRemoved, this, &DbGridModel::onRowRemoved)
                      << connect(source, &DataSource::scrolled, this, &DbGridModel::onCurrentMoved)
                      << connect(source, &DataSource::stateChanged, this, &DbGridModel::onCurrentMoved);
    }
    // Runs for a null source too: the row count then falls to 0, while configured columns stay on
    // show.
    onDataSetChanged();
}

DataSource* DbGridModel::dataSource() const {
    return m_source;
}

Query* DbGridModel::query() const {
    return m_source ? m_source->dataSet() : nullptr;
}

void DbGridModel::setColumns(const QList<GridColumn>& columns) {
    // The column count and the field mapping change together, so the views must see them as one
    // reset.
    beginResetModel();
    m_columns = columns;
    rebuildColumns();
    endResetModel();
}

// Fills m_effective and m_fieldIndexes to the same length, so that entry i of both describes
// column i. Callers wrap it in a model reset, because the number of columns may change.
void DbGridModel::rebuildColumns() {
    Query* q = query();
    const bool open = q && q->isActive();
    m_effective.clear();
    m_fieldIndexes.clear();
    if (m_columns.isEmpty()) {
        if (open) {
            for (Field* f : q->fieldList()) {
                // Hidden fields get no column, so column numbers and field indexes can differ:
                // with fields 0, 1 and 2 and field 1 hidden, column 1 maps to field 2.
                if (!f->isVisible())
                    continue;
                GridColumn c;
                c.fieldName = f->fieldName();
                c.caption = f->displayLabel();
                if (f->kind() == FieldKind::Number)
                    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
                c.multiLine = f->kind() == FieldKind::LargeText;
                m_effective << c;
                m_fieldIndexes << f->index();
            }
        }
    } else {
        m_effective = m_columns;
        for (const GridColumn& c : std::as_const(m_columns)) {
            Field* f = open ? q->findField(c.fieldName) : nullptr;
            // A configured column keeps its place when its field is missing or the dataset is
            // closed. The -1 makes its cells empty and not editable.
            m_fieldIndexes << (f ? f->index() : -1);
        }
    }
}

QString DbGridModel::fieldNameAt(int column) const {
    return column >= 0 && column < m_effective.size() ? m_effective[column].fieldName : QString();
}

// Gives the first match when two columns show the same field, and -1 when none does.
int DbGridModel::columnOfField(const QString& fieldName) const {
    for (int i = 0; i < m_effective.size(); ++i)
        if (m_effective[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field* DbGridModel::fieldAt(int column) const {
    Query* q = query();
    // An out-of-range column, negative ones included, reads as -1 here. The stored index is also
    // checked against the current field count, since it dates from the last rebuild.
    const int fi = m_fieldIndexes.value(column, -1);
    if (!q || !q->isActive() || fi < 0 || fi >= q->fieldCount())
        return nullptr;
    return &q->field(fi);
}

void DbGridModel::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
}

bool DbGridModel::isColumnEditable(int column) const {
    if (m_readOnly || column < 0 || column >= m_effective.size() || m_effective[column].readOnly)
        return false;
    // A field is returned only when there is an open query, so q needs no check of its own in the
    // last line.
    Query* q = query();
    Field* f = fieldAt(column);
    // A dataset without cached updates or an update object cannot take changes: no editor is offered.
    return f && (q->cachedUpdates() || q->updateObject());
}

int DbGridModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows; only the root has them.
    return parent.isValid() ? 0 : m_rowCount;
}

int DbGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_effective.size());
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_effective.size())
        return {};
    const GridColumn& column = m_effective[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        Query* q = query();
        const int fi = m_fieldIndexes.value(index.column(), -1);
        // The dataset is asked for its own count, because it may hold fewer records than
        // m_rowCount until the removal has been handled here.
        if (!q || fi < 0 || index.row() >= q->recordCount())
            return {};
        const Field& f = q->field(fi);
        // Editors receive text as well, not the raw value; writeCell converts it back to the
        // field's type.
        QString text = Field::toText(q->valueAt(index.row(), fi), f.kind());
        // A memo reads as one line in its cell; its editor shows the whole text.
        if (role == Qt::DisplayRole && (column.multiLine || f.kind() == FieldKind::LargeText))
            return CellToolTip::oneLine(text);
        return text;
    }
    case Qt::ToolTipRole: {
        // The whole text, each of its lines on its own; the delegate shows it when the cell cuts it.
        const QString text = CellToolTip::wholeText(data(index, Qt::EditRole).toString());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return {};
    }
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_effective.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const GridColumn& c = m_effective[section];
        // The title falls back from the configured caption to the field's label and then to the
        // bare field name, which is what a column without a caption shows while the dataset is
        // closed.
        if (!c.caption.isEmpty())
            return c.caption;
        if (Field* f = fieldAt(section))
            return f->displayLabel();
        return c.fieldName;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_effective[section].titleAlignment);
    return {};
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isColumnEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

CellValidation DbGridModel::validate(const QModelIndex& index, const QVariant& typed) {
    CellValidation result;
    // The move comes before the validator, so that it runs with the edited row as the current
    // record. Both are inside guarded, so an error in either takes the same route.
    guarded(this, [&] {
        moveTo(index.row());
        if (m_validator)
            result = m_validator(index.column(), typed);
    });
    if (!result.accepted && !result.message.isEmpty()) {
        // Shown the way every error of the screens is shown: the application's handler.
        const QString message = result.message;
        guarded(this, [&] { throw std::runtime_error(message.toStdString()); });
    }
    return result;
}

void DbGridModel::moveTo(int row) {
    Query* q = query();
    // Record numbers start at 1 and model rows at 0, so row 4 is record 5. Nothing is called when
    // the dataset already stands on the row, which spares a needless scroll.
    if (q && q->isActive() && row >= 0 && row < q->recordCount() && q->currentRow() != row)
        q->setRecNo(row + 1);
}

bool DbGridModel::writeCell(const QModelIndex& index, const QVariant& typed) {
    // Stays false when there is no field or when something below throws, so the caller can tell a
    // failed write from a value that was already there.
    bool done = false;
    guarded(this, [&] {
        Query* q = query();
        Field* f = fieldAt(index.column());
        if (!q || !f)
            return;
        moveTo(index.row());
        // The validator may have set the field itself (and saved the row): an equal value is left alone,
        // so a saved row does not go back into edit for nothing.
        const QVariant converted = f->convert(
            typed.typeId() == QMetaType::QString && typed.toString().isEmpty() ? QVariant() : typed);
        // Nullness is compared apart from the value, so that clearing a zero or an empty text to
        // null counts as a change. Empty typed text has become null above.
        if (converted == f->value() && converted.isNull() == f->value().isNull()) {
            done = true;
            return;
        }
        if (!q->isEditing())
            q->edit();
        f->setValue(converted);
        done = true;
    });
    return done;
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !isColumnEditable(index.column()))
        return false;
    // The order matters: writeCell does not ask the validator itself. No dataChanged is emitted
    // here; onDataChanged does that when the source reports the change.
    if (!validate(index, value).accepted)
        return false;
    return writeCell(index, value);
}

namespace {
// Raises the counter for its own lifetime and lowers it on every way out. A count is used because
// handlers can nest: an inner one goes from 1 to 2 and back to 1, and isFollowing still holds for
// the outer one.
struct Following {
    explicit Following(int& depth) : counter(depth) { ++counter; }
    ~Following() { --counter; }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;
    int& counter;
};
} // namespace

void DbGridModel::onDataSetChanged() {
    Following following(m_following);
    beginResetModel();
    rebuildColumns();
    Query* q = query();
    // m_rowCount is what the views have been told, so it changes only between a begin and an end
    // call.
    m_rowCount = q && q->isActive() ? q->recordCount() : 0;
    m_lastCurrent = q ? q->currentRow() : -1;
    endResetModel();
}

void DbGridModel::onRowInserted(int row) {
    Query* q = query();
    // The signal is expected after the dataset has grown. With 5 known rows, a count of 6 and a
    // row from 0 to 5 fit, 5 being an append; a count of 7 means another change came in between.
    if (!q || q->recordCount() != m_rowCount + 1 || row < 0 || row > m_rowCount) {
        onDataSetChanged(); // out of step: read everything again
        return;
    }
    Following following(m_following);
    beginInsertRows({}, row, row);
    ++m_rowCount;
    endInsertRows();
}

void DbGridModel::onRowRemoved(int row) {
    Query* q = query();
    // The mirror of the insert check: with 5 known rows the dataset must now hold 4, and the row
    // must be from 0 to 4.
    if (!q || q->recordCount() != m_rowCount - 1 || row < 0 || row >= m_rowCount) {
        onDataSetChanged();
        return;
    }
    Following following(m_following);
    beginRemoveRows({}, row, row);
    --m_rowCount;
    endRemoveRows();
}

void DbGridModel::emitRowChanged(int row) {
    // Callers may pass -1 or a row that is gone; both are dropped here.
    if (row >= 0 && row < m_rowCount && !m_effective.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_effective.size()) - 1));
}

void DbGridModel::onDataChanged(int fieldIndex) {
    Query* q = query();
    if (!q)
        return;
    const int row = q->currentRow();
    if (row < 0 || row >= m_rowCount)
        return;
    // A negative field index stands for the whole record.
    if (fieldIndex < 0) {
        emitRowChanged(row);
        return;
    }
    // The loop goes on after a match, because several columns may show the same field.
    for (int c = 0; c < m_fieldIndexes.size(); ++c)
        if (m_fieldIndexes[c] == fieldIndex)
            emit dataChanged(index(row, c), index(row, c));
}

void DbGridModel::onCurrentMoved() {
    // A cancelled edit shows the stored values again, and the record left behind may have been posted.
    Query* q = query();
    const int row = q ? q->currentRow() : -1;
    // A change of state without a move skips this and repaints just the current row.
    if (m_lastCurrent != row)
        emitRowChanged(m_lastCurrent);
    emitRowChanged(row);
    m_lastCurrent = row;
}

} // namespace platform::widgets
