#pragma once

#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <functional>

namespace platform::db {
class DataSource;
class Query;
class Field;
} // namespace platform::db

namespace platform::widgets {

// The rows of a DataSource's dataset as a table model: one row per record, one column per GridColumn.
// It follows the dataset's changes with row-level signals, so appending to a large dataset does not reset
// the views.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Validator = std::function<CellValidation(int column, const QVariant& typed)>;
    using Styler = std::function<void(int row, int column, bool selected, QColor& text, QColor& background)>;

    explicit DbGridModel(QObject* parent = nullptr);
    ~DbGridModel() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    // The source's dataset, or nullptr.
    db::Query* query() const;

    // An empty list shows one column per visible field of the dataset.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // The columns shown: the configured ones, or those made from the fields.
    const QList<GridColumn>& effectiveColumns() const { return m_effective; }
    QString fieldNameAt(int column) const;
    int columnOfField(const QString& fieldName) const;
    // The dataset's field under a column, or nullptr.
    db::Field* fieldAt(int column) const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    void setCellValidator(Validator validator) { m_validator = std::move(validator); }
    const Validator& cellValidator() const { return m_validator; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Validates, moves the dataset to the row, puts it into edit and sets the field. A refusal answers
    // false (and raises the refusal's message through the application's handler).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Whether a column takes typed values: grid and column not read-only, field present, dataset writable.
    bool isColumnEditable(int column) const;
    // True while rows are being inserted, removed or reset after the dataset changed them: the views'
    // own adjustments of their current index then are no moves of the user.
    bool isFollowing() const { return m_following > 0; }
    // The two halves of setData, for a grid that must keep its editor open on a refusal: the validator's
    // answer (a message is raised through the application's handler) and the write into the field.
    CellValidation validate(const QModelIndex& index, const QVariant& typed);
    bool writeCell(const QModelIndex& index, const QVariant& typed);

private:
    void rebuildColumns();
    void onDataSetChanged();
    void onDataChanged(int fieldIndex);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onCurrentMoved();
    void emitRowChanged(int row);
    void moveTo(int row);
    void disconnectSource();

    QPointer<db::DataSource> m_source;
    QList<GridColumn> m_columns;
    QList<GridColumn> m_effective;
    QList<int> m_fieldIndexes; // per effective column, -1 when the field is missing
    int m_rowCount = 0;
    int m_lastCurrent = -1;
    int m_following = 0;
    bool m_readOnly = false;
    Validator m_validator;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace platform::widgets
