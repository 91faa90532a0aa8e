#pragma once

#include <QPageLayout>
#include <QPageSize>

namespace platform::report {

// The unit a report's positions are given in: pixels of the report at 100 % (96 to the inch) or
// millimetres.
enum class Unit { Pixel, Millimetre };

// Paper, orientation and margins of a report (margins always in millimetres).
struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    Unit unit = Unit::Pixel;

    QPageLayout layout() const;
    // Width and height inside the margins, in the report's unit.
    double printableWidth() const;
    double printableHeight() const;
    // Millimetres in the report's unit.
    double fromMillimetres(double mm) const;
    // How many device pixels one report unit takes at `dpi`.
    double deviceScale(double dpi) const;
};

} // namespace platform::report
