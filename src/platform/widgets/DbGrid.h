#pragma once

#include "GridColumn.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QTableView>
#include <functional>

namespace platform::db {
class DataSource;
}

namespace platform::widgets {

class DbGridModel;

// The plain record grid: one row per record of a DataSource's dataset, the current row following the
// dataset's current record both ways, editing in place with an optional per-cell validator, buttons inside
// cells and custom cell colours.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    using Validator = std::function<CellValidation(int column, const QVariant& typed)>;
    using Styler = std::function<void(int row, int column, bool selected, QColor& text, QColor& background)>;

    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;

    // An empty list shows one column per visible field.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    int columnCount() const;
    QString fieldNameAt(int column) const;
    int columnOfField(const QString& fieldName) const;

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // The current column (-1 without one).
    int selectedColumn() const;
    void setSelectedColumn(int column);

    void setCellValidator(Validator validator);
    void setCellStyler(Styler styler);
    const Styler& cellStyler() const { return m_styler; }

    Qt::SortOrder sortOrder(int column) const;
    bool isSorted(int column) const;
    void setSortIndicator(int column, Qt::SortOrder order);
    void clearSortIndicator();
    // Ascending on a new column, the other direction on the sorted one; answers the new direction.
    Qt::SortOrder toggleSortIndicator(int column);

    bool titlesBold() const { return m_titlesBold; }
    void setTitlesBold(bool bold);

    DbGridModel* gridModel() const { return m_model; }
    // Width a column with no width of its own gets.
    int fitWidth(int column) const;
    // The width the column is given, before a view that fits its columns to its own width stretches or
    // narrows it: what a printed listing of the grid takes, whatever the window's size.
    virtual int declaredWidth(int column) const { return columnWidth(column); }
    using QTableView::edit;
    // Whether a cell editor is open.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void titleClicked(int column);
    void cellButtonClicked(int column);
    void recordDoubleClicked();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    virtual void applyColumnLayout();

private:
    void followDataSet();
    int firstVisibleColumn() const;
    QVariant editorValue(QWidget* editor) const;
    QModelIndex indexOfEditor(QWidget* editor) const;
    // Validates and writes an editor's value; false when refused or not written (the editor stays).
    bool commitEditor(QWidget* editor, const QModelIndex& index);

    DbGridModel* m_model;
    Styler m_styler;
    QList<QMetaObject::Connection> m_connections;
    QPersistentModelIndex m_editIndex;
    bool m_titlesBold = false;
    bool m_syncing = false;
    bool m_reporting = false;
    bool m_keepEditor = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace platform::widgets
