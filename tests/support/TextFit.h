#pragma once

#include <QStringList>

class QWidget;

namespace platform::report {
class BandedReport;
}

namespace testsupport {

// Finds the texts of a screen or a report that their room cuts, measured with QFontMetrics in the font
// each is drawn in: captions of labels, buttons, tool-bar buttons, check and radio boxes, group boxes and
// tabs, and the column and band titles of grids. Each answer line names the widget (its object name, or
// its parent's and its kind when it has none), the text, and the room it needs and has.
class TextFit {
public:
    // Every shown widget of `root`'s window part, `root` included.
    static QStringList clippedTexts(const QWidget* root);
    // Every fixed-width text of the report's bands, and every value its detail band prints.
    static QStringList clippedTexts(const platform::report::BandedReport& report);
};

} // namespace testsupport
