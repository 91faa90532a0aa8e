/*
 * Paints a flat tool button with its picture above its caption, and draws the standard pictures
 * for it. paintEvent() takes its layout from glyphRect() and captionRect(), the second built on
 * the first, so a change to the picture's place moves the caption as well. standardGlyph() draws a
 * picture twice, in navy and in grey, and paintEvent() picks one by whether the button is enabled.
 * The caption follows the same two colours, navy coming from the palette set in the constructor.
 */
#include "SpeedButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

namespace platform::widgets {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::NoFocus); // tool-bar buttons never take the focus away from the data controls
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128)); // navy
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(p);
    setIconSize(QSize(16, 16));
    resize(65, 26);
    // The minimum keeps layouts from shrinking the button below its starting size.
    setMinimumSize(65, 26);
}

SpeedButton::SpeedButton(const QString& text, QWidget* parent) : SpeedButton(parent) {
    setText(text);
}

void SpeedButton::setGlyph(const QIcon& glyph) {
    setIcon(glyph);
}

QSize SpeedButton::sizeHint() const {
    // A long caption can widen the hint, but it does not fall below 65 x 26.
    return QToolButton::sizeHint().expandedTo(QSize(65, 26));
}

QRect SpeedButton::glyphRect() const {
    // Without an icon the size is zero, so the caption is centred alone.
    const QSize glyph = icon().isNull() ? QSize(0, 0) : iconSize();
    // Centres picture and caption as one block: height 40, picture 16 and font 14 leave 10, so the
    // top is 5. On a button too short for both, the top stays at 0 instead of going negative.
    const int top = std::max(0, (height() - glyph.height() - fontMetrics().height()) / 2);
    return QRect(QPoint((width() - glyph.width()) / 2, top), glyph);
}

QRect SpeedButton::captionRect() const {
    const QRect glyph = glyphRect();
    // Uses top plus height because QRect::bottom() is one pixel less, which would overlap the
    // picture's last row.
    return QRect(0, glyph.top() + glyph.height(), width(), fontMetrics().height());
}

void SpeedButton::paintEvent(QPaintEvent* event) {
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon) {
        QToolButton::paintEvent(event);
        return;
    }
    // The style's own under-the-picture layout pads both and cuts the caption's lower half at this size.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The panel appears only while an enabled button is hovered, pressed or checked; otherwise it
    // stays flat.
    const bool raised =
        isEnabled() && (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On));
    if (raised)
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    // The pixmap is requested for the screen's pixel ratio, while glyphRect() stays in logical
    // pixels.
    if (!icon().isNull())
        painter.drawPixmap(glyphRect(), icon().pixmap(iconSize(), devicePixelRatio(), mode));
    painter.setFont(font());
    // Greyed like the picture when the command is off.
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(160, 160, 160));
    // TextShowMnemonic underlines the letter after "&" instead of drawing the ampersand.
    painter.drawText(captionRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}

namespace {

// Draws one picture in `color` on a 16 x 16 transparent pixmap.
QPixmap drawPicture(SpeedButton::Picture picture, const QColor& color) {
    using P = SpeedButton::Picture;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6);
    g.setPen(pen);
    switch (picture) {
    case P::New:
        g.drawRect(QRectF(3.5, 1.5, 9, 13));
        g.drawLine(QPointF(8, 5), QPointF(8, 11));
        g.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    case P::Edit:
        g.drawLine(QPointF(3, 13), QPointF(12, 4));
        g.drawLine(QPointF(10, 2), QPointF(14, 6));
        g.drawLine(QPointF(2, 14), QPointF(5, 14));
        break;
    case P::Delete:
    case P::Cancel:
    case P::Close:
        g.drawLine(QPointF(3, 3), QPointF(13, 13));
        g.drawLine(QPointF(13, 3), QPointF(3, 13));
        // The three commands share the cross; only Close adds a frame around it.
        if (picture == P::Close)
            g.drawRect(QRectF(1.5, 1.5, 13, 13));
        break;
    case P::View:
        g.drawEllipse(QRectF(2, 4, 12, 8));
        // Set after the outer ellipse is drawn, so only the inner circle is filled.
        g.setBrush(color);
        g.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case P::Save:
        g.drawRect(QRectF(2.5, 2.5, 11, 11));
        g.drawRect(QRectF(5, 2.5, 6, 4));
        break;
    case P::Search:
        g.drawEllipse(QRectF(2, 2, 8, 8));
        g.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    case P::Filter: {
        QPainterPath funnel;
        funnel.moveTo(2, 3);
        funnel.lineTo(14, 3);
        funnel.lineTo(9.5, 9);
        funnel.lineTo(9.5, 14);
        funnel.lineTo(6.5, 12);
        funnel.lineTo(6.5, 9);
        // Draws the left slope from (6.5, 9) back to the start.
        funnel.closeSubpath();
        g.drawPath(funnel);
        break;
    }
    case P::Print:
        g.drawRect(QRectF(4.5, 1.5, 7, 5));
        g.drawRect(QRectF(1.5, 6.5, 13, 6));
        g.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case P::Refresh:
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. This
        // one runs from 30 to 330 degrees, leaving a gap of 60 at the right; the two lines form
        // the arrow head near its start.
        g.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 300 * 16);
        g.drawLine(QPointF(13, 2), QPointF(13, 6));
        g.drawLine(QPointF(9, 6), QPointF(13, 6));
        break;
    case P::Ok:
        g.drawLine(QPointF(2, 8), QPointF(6, 12));
        g.drawLine(QPointF(6, 12), QPointF(14, 3));
        break;
    }
    return pm;
}

} // namespace

QIcon SpeedButton::standardGlyph(Picture picture) {
    // The two states of the old tool-bar pictures: drawn in colour, and greyed when the command is off.
    QIcon icon;
    icon.addPixmap(drawPicture(picture, QColor(0, 0, 128)), QIcon::Normal);
    // With its own disabled pixmap the icon shows this grey, the same one paintEvent() uses for
    // the caption, instead of a version generated by Qt.
    icon.addPixmap(drawPicture(picture, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

} // namespace platform::widgets
