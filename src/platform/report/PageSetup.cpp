/*
 * Turns paper, orientation and millimetre margins into Qt's page layout and into sizes in the
 * report's unit.
 */
#include "PageSetup.h"

#include <QSizeF>

namespace platform::report {

namespace {
constexpr double kMillimetresPerInch = 25.4;
constexpr double kPixelsPerInch = 96.0;
} // namespace

QPageLayout PageSetup::layout() const {
    return QPageLayout(QPageSize(size), orientation,
                       QMarginsF(marginLeft, marginTop, marginRight, marginBottom), QPageLayout::Millimeter);
}

double PageSetup::fromMillimetres(double mm) const {
    return unit == Unit::Millimetre ? mm : mm * kPixelsPerInch / kMillimetresPerInch;
}

double PageSetup::printableWidth() const {
    const QSizeF paper = QPageSize(size).size(QPageSize::Millimeter);
    // The paper size is that of the upright sheet, so landscape takes its height as the width. A4
    // portrait with 10 mm margins leaves 210 - 20 = 190 mm, about 718 pixels.
    const double width = orientation == QPageLayout::Portrait ? paper.width() : paper.height();
    return fromMillimetres(width - marginLeft - marginRight);
}

double PageSetup::printableHeight() const {
    const QSizeF paper = QPageSize(size).size(QPageSize::Millimeter);
    const double height = orientation == QPageLayout::Portrait ? paper.height() : paper.width();
    return fromMillimetres(height - marginTop - marginBottom);
}

double PageSetup::deviceScale(double dpi) const {
    // Together with fromMillimetres, either unit comes to mm * dpi / 25.4 device pixels.
    return unit == Unit::Millimetre ? dpi / kMillimetresPerInch : dpi / kPixelsPerInch;
}

} // namespace platform::report
