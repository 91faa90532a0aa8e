#pragma once

#include <QStyledItemDelegate>

namespace platform::widgets {

class DbGrid;

// Draws a DbGrid's cells (the grid's cell styler, buttons inside cells) and makes their editors (input
// mask, upper case, button, the whole text of a memo).
class DbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DbGridDelegate(DbGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

public:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the button of a cell with one is drawn.
    static QRect buttonRect(const QRect& cellRect);

private:
    DbGrid* m_grid;
};

} // namespace platform::widgets
