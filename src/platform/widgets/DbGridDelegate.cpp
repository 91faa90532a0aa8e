/*
 * Paints the grid's cells, shows tool tips for cut texts, and creates, fills and places the cell
 * editors. What a column needs is looked up in the grid model's effective columns on each call, so
 * column changes take effect without telling the delegate. Typed values are not written here: the
 * commitData and closeEditor signals lead to DbGrid, which reads the editor itself, validates, and
 * may keep it open. buttonRect() is shared by painting, tool tips and the grid's mouse handling,
 * so that the button is drawn and clicked in the same place.
 */
#include "DbGridDelegate.h"

#include "CellToolTip.h"
#include "DbGrid.h"
#include "DbGridModel.h"
#include "MaskedEdit.h"
#include "platform/db/Field.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolTip>

namespace platform::widgets {

// Shows the tip only when the cell cannot show its whole text. Tool tip events end here with true,
// even when nothing is shown, so that Qt does not put up its own tip; other events go to the base
// class.
bool DbGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString whole = index.data(Qt::ToolTipRole).toString();
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QStyle* style = view->style();
    // The margin an item view leaves on each side of its text. In a cell 100 pixels wide with a
    // margin of 3 the text has 94, or 76 when a button takes 18.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, view) + 1;
    // The text's room: the cell less the button inside it, when it has one.
    QRect room = cell.rect;
    const QList<GridColumn> columns = m_grid->gridModel()->effectiveColumns();
    if (index.column() < columns.size() && columns[index.column()].hasButton)
        room.setRight(buttonRect(cell.rect).left() - 1);
    if (!whole.isEmpty() &&
        CellToolTip::cuts(cell.text, whole, QFontMetrics(cell.font), room.width() - 2 * margin))
        QToolTip::showText(event->globalPos(), whole, view->viewport(), cell.rect);
    else
        QToolTip::hideText();
    return true;
}

DbGridDelegate::DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// For a cell 100 wide and 20 high at 0,0 the button starts at 82,1 and is 17 by 18, which leaves a
// pixel free above, below and at the right. In a cell narrower than 18 it takes the cell's width.
QRect DbGridDelegate::buttonRect(const QRect& cellRect) {
    const int w = std::min(18, cellRect.width());
    return QRect(cellRect.right() - w + 1, cellRect.top() + 1, w - 1, cellRect.height() - 2);
}

// Draws in layers: the styler's background over the whole cell, then the item in the room left of
// the button, then the button.
void DbGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QList<GridColumn> columns = m_grid->gridModel()->effectiveColumns();
    const bool hasButton = index.column() < columns.size() && columns[index.column()].hasButton;

    if (const auto& styler = m_grid->cellStyler()) {
        // The styler gets the colours the grid would use and may change them; then the cell is filled
        // with the background and drawn as usual in the chosen text colour.
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        const QPalette& pal = opt.palette;
        QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        QColor background;
        if (selected)
            background = pal.color(QPalette::Highlight);
        else if (opt.features.testFlag(QStyleOptionViewItem::Alternate))
            background = pal.color(QPalette::AlternateBase);
        else
            background = pal.color(QPalette::Base);
        // Both colours are passed by reference and start with the grid's own, so a styler that
        // leaves them alone changes nothing.
        styler(index.row(), index.column(), selected, text, background);
        painter->fillRect(opt.rect, background);
        // With the selected state left on, the style would paint its highlight over the styler's
        // background and use the highlighted text colour. The styler has been told of the
        // selection and answers for showing it.
        opt.state &= ~QStyle::State_Selected;
        opt.features &= ~QStyleOptionViewItem::Alternate;
        opt.backgroundBrush = background;
        opt.palette.setColor(QPalette::Text, text);
        opt.palette.setColor(QPalette::Base, background);
        opt.palette.setColor(QPalette::AlternateBase, background);
    }
    // Narrowed after the fill, so the background also reaches under the button while the text is
    // cut short before it.
    if (hasButton)
        opt.rect.setRight(buttonRect(option.rect).left() - 1);

    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // This is a picture, not a widget; DbGrid::mousePressEvent() finds clicks on it by the same
    // rectangle.
    if (hasButton) {
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.text = QStringLiteral("...");
        button.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
}

// A multi-line column gets a plain memo, and its mask, upper case, alignment and button settings
// are not used while editing. Other columns get a masked line edit. A column beyond the list gets
// no editor.
QWidget* DbGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    const QList<GridColumn> columns = m_grid->gridModel()->effectiveColumns();
    if (index.column() >= columns.size())
        return nullptr;
    const GridColumn& column = columns[index.column()];
    if (column.multiLine) {
        auto* memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("gridMemoEditor"));
        return memo;
    }
    auto* edit = new MaskedEdit(parent);
    edit->setObjectName(QStringLiteral("gridCellEditor"));
    edit->setFrame(false);
    edit->setAlignment(column.alignment);
    if (!column.inputMask.isEmpty())
        edit->setEditMask(column.inputMask);
    edit->setUpperCase(column.upperCase);
    // The field's size limits the typing only where no input mask is set; a size of 0 means no
    // limit is applied.
    if (db::Field* f = m_grid->gridModel()->fieldAt(index.column());
        f && f->size() > 0 && column.inputMask.isEmpty())
        edit->setMaxLength(f->size());
    // The open editor covers the painted button, so it carries one of its own that sends the same
    // signal as a click in the cell.
    if (column.hasButton) {
        QAction* button = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("cellButton"));
        // The column number is captured rather than the index, since a QModelIndex must not be
        // kept beyond the call.
        const int col = index.column();
        DbGrid* grid = m_grid;
        connect(button, &QAction::triggered, grid, [grid, col] { emit grid->cellButtonClicked(col); });
    }
    return edit;
}

bool DbGridDelegate::eventFilter(QObject* object, QEvent* event) {
    // A memo takes Enter as a line break; Tab still ends its edit and moves on, as in every other cell.
    if (event->type() == QEvent::KeyPress) {
        auto* memo = qobject_cast<QPlainTextEdit*>(object);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (memo && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
            // The order matters: the grid decides in commitData() whether the value is refused,
            // and closeEditor() then keeps the memo open if it was. Returning true keeps the Tab
            // out of the text.
            emit commitData(memo);
            emit closeEditor(memo, key == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Qt calls this when the editor opens and again when the model reports a change of the cell, so
// the model's text then replaces what the editor shows.
void DbGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(text);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DbGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    if (qobject_cast<QPlainTextEdit*>(editor)) {
        // The memo drops down below its cell to show the whole text.
        QRect r = option.rect;
        // Six rows high but at least 90 pixels: rows of 20 give 120, rows of 14 would give 84 and
        // get 90.
        r.setHeight(std::max(r.height() * 6, 90));
        editor->setGeometry(r);
        // Raised because it reaches over the rows below and must lie above other widgets in the
        // view.
        editor->raise();
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

} // namespace platform::widgets
