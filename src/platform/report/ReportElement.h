#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <Qt>

namespace platform::report {

// What an element of a band prints.
enum class ElementKind {
    Text,             // a fixed text
    DataText,         // the value of one column of the report's data on the current row
    Image,            // a picture stretched to the element's box
    HorizontalLine,   // a line across the element's width (the band's when the width is 0)
    SystemDateTime,   // the date and time the report started printing, in `format`
    SystemPageNumber, // the number of the page
};

// One element placed at a fixed position of its band. Positions and sizes are in the report's unit,
// relative to the band's top left corner.
struct ReportElement {
    QString name;
    ElementKind kind = ElementKind::Text;
    double left = 0;
    double top = 0;
    // 0: a text as wide as it needs, a line as wide as the band.
    double width = 0;
    // 0: the height of one line of the font.
    double height = 0;
    // The right edge sits on the band's right edge, wherever the page turns it; `left` is not used.
    bool alignToBandRight = false;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString text;
    int dataColumn = -1;
    // The text wraps within the element's width and the band grows to hold every line.
    bool wordWrap = false;
    QImage image;
    QString format = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    bool enabled = true;
    // Free for the report's owner (a report marks here that it loaded its picture, for instance).
    int tag = 0;

    double right() const { return left + width; }

    // A fixed text at (left, top) in `font`.
    static ReportElement fixedText(const QString& name, double left, double top, const QString& caption,
                                   const QFont& font) {
        ReportElement e;
        e.name = name;
        e.kind = ElementKind::Text;
        e.left = left;
        e.top = top;
        e.text = caption;
        e.font = font;
        return e;
    }
    // A horizontal line across the band at `top`.
    static ReportElement horizontalLine(const QString& name, double top) {
        ReportElement e;
        e.name = name;
        e.kind = ElementKind::HorizontalLine;
        e.top = top;
        return e;
    }
};

} // namespace platform::report
