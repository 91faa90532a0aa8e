#pragma once

#include <QIcon>
#include <QToolButton>

namespace platform::widgets {

// The flat tool-bar button: a caption under a picture that greys out when disabled, the hint as tool tip.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);
    SpeedButton(const QString& text, QWidget* parent = nullptr);

    void setGlyph(const QIcon& glyph);
    QIcon glyph() const { return icon(); }
    void setHint(const QString& hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }

    QSize sizeHint() const override;

    // With the caption under the picture: where the picture and the caption are drawn. The two sit together
    // in the middle of the button, the picture on top, with no padding between them, so a 26-pixel button
    // holds a 12-pixel picture and one line of its 8-point caption.
    QRect glyphRect() const;
    QRect captionRect() const;

    // Simple pictures drawn in code for the standard commands (no image files).
    enum class Picture { New, Edit, Delete, View, Save, Cancel, Search, Filter, Print, Refresh, Close, Ok };
    static QIcon standardGlyph(Picture picture);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform::widgets
