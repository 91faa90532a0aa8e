/*
 * Checks a grid whose header has two rows, bands above and column captions below, and the colours
 * that applyDefault2() gives it. The fixture shows four columns under two bands of two on an open
 * dataset, and the tests then compare geometry, grabbed pixels and click signals with the
 * positions of the header's own sections. Because pixels and coordinates are read directly, the
 * grid has to be shown and settled before they are looked at.
 */
#include "WidgetsDbFixture.h"
#include "platform/widgets/BandedHeader.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/Default2.h"
#include "support/ModalDriver.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace platform::widgets;

namespace {

GridColumn column(const char* field, const QString& caption) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = caption;
    return c;
}

class BandedGridTest : public testsupport::WidgetsDbFixture {
protected:
    // Bands take columns from the left by count: 2 and 2 put columns 0 and 1 under the first and 2
    // and 3 under the second. The counts have to be kept in step with the column list.
    void SetUp() override {
        WidgetsDbFixture::SetUp();
        GridColumn nome = column("NOME", QStringLiteral("Nome"));
        nome.hasButton = true;
        grid.setColumns({column("ID", QStringLiteral("Código")), nome,
                         column("PRECO", QStringLiteral("Preço")), column("DATA", QStringLiteral("Data"))});
        grid.setBands({{QStringLiteral("De Veículo"), 2}, {QStringLiteral("Para Veículo"), 2}});
        grid.setDataSource(&ds);
        grid.setReadOnly(true);
        grid.resize(500, 220);
        grid.show();
        q.open();
        settle();
    }

    BandedHeader* header() const { return grid.bandedHeader(); }
    int sectionLeft(int c) const { return header()->sectionViewportPosition(c); }
    // QRect::right() is the last pixel inside the rectangle, hence the minus one: a section at 100
    // that is 50 wide ends at 149.
    int sectionRight(int c) const { return sectionLeft(c) + header()->sectionSize(c) - 1; }

    DbBandedGrid grid;
};

TEST_F(BandedGridTest, BandsSpanTheirColumnsAboveTheColumnCaptions) {
    ASSERT_EQ(grid.bands().size(), 2);
    EXPECT_EQ(header()->bandOfColumn(0), 0);
    EXPECT_EQ(header()->bandOfColumn(1), 0);
    EXPECT_EQ(header()->bandOfColumn(2), 1);
    EXPECT_EQ(header()->bandOfColumn(3), 1);
    // Column 4 is one past the last column, and a column under no band answers -1.
    EXPECT_EQ(header()->bandOfColumn(4), -1);

    const QRect first = header()->bandRect(0);
    const QRect second = header()->bandRect(1);
    EXPECT_EQ(first.left(), sectionLeft(0));
    EXPECT_EQ(first.right(), sectionRight(1));
    EXPECT_EQ(second.left(), sectionLeft(2));
    EXPECT_EQ(second.right(), sectionRight(3));
    EXPECT_EQ(first.top(), 0);
    EXPECT_EQ(first.height(), header()->bandRowHeight());
    // Two rows of captions: the header is taller than the band row by a caption row.
    EXPECT_GE(header()->height(), 2 * header()->bandRowHeight());

    // A hidden column narrows its band.
    grid.setColumnHidden(1, true);
    EXPECT_EQ(header()->bandRect(0).right(), sectionRight(0));
    grid.setColumnHidden(0, true);
    // With both of its columns hidden the band has nothing left to span, so its rectangle is empty
    // rather than a sliver of zero-width sections.
    EXPECT_TRUE(header()->bandRect(0).isEmpty());
}

TEST_F(BandedGridTest, ColumnsAreSizedToFillTheView) {
    int total = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        total += grid.columnWidth(c);
    // The sum has to match to the pixel, so whatever is left over when the width is shared among
    // four columns must still be given to some column. The viewport is the measure, not the 500 of
    // the widget, which also holds the frame.
    EXPECT_EQ(total, grid.viewport()->width());
    grid.resize(800, 220);
    settle();
    total = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        total += grid.columnWidth(c);
    EXPECT_EQ(total, grid.viewport()->width());
}

TEST_F(BandedGridTest, HeaderDrawsBandAndColumnCaptionsInTheirColours) {
    // Grabbing the header's viewport gives an image in the same coordinates as bandRect() and
    // sectionLeft(), so those can index pixels with no offset.
    const QImage image = header()->viewport()->grab().toImage();
    const QRect band = header()->bandRect(1);
    // Band row in 13160660 (R212 G208 B200) and column row in 12377822 (BGR 0xBCDEDE: R222 G222 B188), away
    // from the captions' text and borders.
    EXPECT_EQ(QColor(image.pixel(band.left() + 2, band.top() + 2)), QColor(212, 208, 200));
    const int columnRowY = header()->bandRowHeight() + 2;
    EXPECT_EQ(QColor(image.pixel(sectionRight(2) - 2, columnRowY)), QColor(222, 222, 188));

    // Some dark text is drawn in each band's caption area and each column's caption area.
    auto hasText = [&](const QRect& r) {
        // Lightness is the mean of the largest and smallest component: (212 + 200) / 2 = 206 for
        // the band row and (222 + 188) / 2 = 205 for the column row. A value under 90 can
        // therefore come only from something drawn over the background.
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (QColor(image.pixel(x, y)).lightness() < 90)
                    return true;
        return false;
    };
    // The rectangle is shrunk first so that a dark border line cannot pass for text.
    EXPECT_TRUE(hasText(header()->bandRect(0).adjusted(2, 1, -2, -1)));
    EXPECT_TRUE(hasText(band.adjusted(2, 1, -2, -1)));
    EXPECT_TRUE(hasText(QRect(sectionLeft(0) + 2, columnRowY, header()->sectionSize(0) / 2, 8)));

    const QString path = testsupport::saveScreenshot(&grid, QStringLiteral("banded_grid"));
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(BandedGridTest, ClickOnAColumnCaptionIsATitleClickAndOnABandIsNot) {
    QSignalSpy titles(&grid, &DbGrid::titleClicked);
    // The two clicks share the same x and differ only in height: 4 pixels below the band row lands
    // on the caption of column 2, while y = 3 lands on the band above it.
    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {},
                      QPoint(sectionLeft(2) + 5, header()->bandRowHeight() + 4));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0][0].toInt(), 2);
    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, QPoint(sectionLeft(2) + 5, 3));
    // Still one: the click on the band added no signal.
    EXPECT_EQ(titles.size(), 1);
}

TEST_F(BandedGridTest, Default2PaintsEvenRowsAndTheSelection) {
    applyDefault2(&grid);
    q.first();
    grid.resize(520, 240); // a fresh paint with the new style
    settle();
    const QImage image = grid.viewport()->grab().toImage();
    // Samples near the lower left corner of the cell, away from the text; rows are counted from 0
    // here, so index 1 is the second, even row.
    auto background = [&](int row) {
        const QRect r = grid.visualRect(grid.model()->index(row, 2));
        return QColor(image.pixel(r.left() + 2, r.bottom() - 2));
    };
    // The numbers hold blue in the high byte: 6956042 is 0x6A240A, that is blue 106, green 36, red
    // 10.
    EXPECT_EQ(background(0), QColor(10, 36, 106));   // selected, 6956042
    EXPECT_EQ(background(1), QColor(241, 240, 237)); // even row, 15593713
    EXPECT_EQ(background(2), QColor(Qt::white));
    EXPECT_EQ(grid.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(grid.font().pixelSize(), 13);
    EXPECT_EQ(header()->bandColor(), QColor(212, 208, 200));
    testsupport::saveScreenshot(&grid, QStringLiteral("banded_grid_default2"));
}

TEST(Default2Test, ColoursComeFromTheBgrValues) {
    // 15593713 is 0xEDF0F1 and reads from the low byte up as red 241, green 240, blue 237. Taken
    // as ordinary RGB, red and blue would change places.
    EXPECT_EQ(default2::fromTColor(15593713), QColor(241, 240, 237));
    EXPECT_EQ(default2::selectionColor(), QColor(10, 36, 106));
    EXPECT_EQ(default2::columnHeaderColor(), QColor(222, 222, 188));
    EXPECT_EQ(default2::bandHeaderColor(), QColor(212, 208, 200));
    const QString sheet = default2StyleSheet();
    // Style sheets write red first, so the same 0xEDF0F1 has to appear as #f1f0ed.
    for (const char* part : {"Tahoma", "13px", "#f1f0ed", "#0a246a", "#ffffff", "#dedebc"})
        EXPECT_TRUE(sheet.contains(QLatin1String(part))) << part;
}

} // namespace
