/*
 * Compares the room a text needs with the room its widget or report element leaves for it, and
 * collects a line for each one that is too large. For a screen, clippedTexts() walks the widget
 * tree and checkWidget() hands each widget to the check for its kind, which works out the room
 * much as the style would when painting. For a report it goes through the elements of four bands
 * and lets the report measure the texts. Both paths end in a Collector, whose lines are the
 * answer; an empty list means nothing was found too large.
 */
#include "TextFit.h"

#include "platform/report/BandedReport.h"
#include "platform/widgets/BandedHeader.h"
#include "platform/widgets/SpeedButton.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <cmath>

namespace testsupport {

namespace {

using platform::report::BandedReport;
using platform::report::BandKind;
using platform::report::ElementKind;
using platform::widgets::BandedHeader;
using platform::widgets::SpeedButton;

// A caption as it is drawn: the ampersand marks the access letter and takes no room.
QString shown(const QString& caption) {
    QString text = caption;
    // A doubled ampersand stands for a real one, so it is parked as a control character while the
    // single ones go: "&Save && Close" becomes "Save & Close".
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// Falls back to the nearest ancestor with a name: an unnamed label inside an unnamed frame of
// "grpTotals" gives "grpTotals/QLabel", the frame being left out. With no named ancestor the class
// name stands alone.
QString nameOf(const QWidget* widget) {
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    QString path = QString::fromLatin1(widget->metaObject()->className());
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return p->objectName() + QLatin1Char('/') + path;
    return path;
}

class Collector {
public:
    // One dimension over is enough, and an exact fit passes: 60 x 14 in 58 x 20 is reported, 58 x
    // 20 in 58 x 20 is not. A caller that cares for one dimension passes 0 for the other in both
    // sizes.
    void check(const QString& who, const QString& text, QSize need, QSize room) {
        if (need.width() <= room.width() && need.height() <= room.height())
            return;
        m_lines << QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
                       .arg(who, text)
                       .arg(need.width())
                       .arg(need.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    // For the fractional widths of reports. The tolerance keeps rounding noise out: 100.005 in 100
    // passes, 100.02 is reported. With one decimal printed, that last line shows 100.0 for both
    // numbers.
    void checkWidth(const QString& who, const QString& text, double need, double room) {
        if (need <= room + 0.01)
            return;
        m_lines << QStringLiteral("%1: \"%2\" needs %3 wide, has %4")
                       .arg(who, text)
                       .arg(need, 0, 'f', 1)
                       .arg(room, 0, 'f', 1);
    }
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

void checkLabel(Collector& out, const QLabel* label) {
    // Font metrics would measure the tags of rich text as plain characters, so such labels are
    // left out, also where Qt would detect the markup by itself.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return;
    // A frameless label of 100 x 20 with margin 2 and indent 5 leaves 96 x 16 and then 91 x 16. An
    // indent below zero means Qt picks one itself, and nothing is taken off for it.
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        room.setLeft(room.left() + label->indent());
    const QFontMetrics fm = label->fontMetrics();
    if (label->wordWrap()) {
        // Wrapped: the lines must all show in the height the label has.
        const int height = label->heightForWidth(label->width());
        // Lines break to fit the width, so width is 0 on both sides. heightForWidth() answers for
        // the whole label, which is why the label's full height is compared and not the reduced
        // room.
        out.check(nameOf(label), label->text(), QSize(0, height), QSize(0, label->height()));
        return;
    }
    // Without a buddy the ampersand is an ordinary character of the label, so it is measured and
    // reported as it stands.
    const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
    const QString text = label->buddy() ? shown(label->text()) : label->text();
    out.check(nameOf(label), text, fm.size(flags, label->text()), room.size());
}

void checkToolButton(Collector& out, const QToolButton* button) {
    if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    const QFontMetrics fm = button->fontMetrics();
    const QString text = shown(button->text());
    const QSize need = fm.size(Qt::TextShowMnemonic, button->text());
    if (const auto* speed = qobject_cast<const SpeedButton*>(button);
        speed && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        // A speed button with its caption under the picture knows where it draws that caption, so
        // its own rectangle is taken instead of an estimate.
        out.check(nameOf(button), text, need, speed->captionRect().size());
        return;
    }
    // Caption beside or without its picture: the frame's width at each side and the picture with its gap.
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // A button of 80 x 24 with a frame of 2 and a 16 pixel icon beside the text leaves 80 - 4 - 20
    // = 56 by 20.
    int width = button->width() - 2 * frame;
    if (button->toolButtonStyle() != Qt::ToolButtonTextOnly && !button->icon().isNull())
        width -= button->iconSize().width() + 4;
    out.check(nameOf(button), text, need, QSize(width, button->height() - 2 * frame));
}

void checkPushButton(Collector& out, const QPushButton* button) {
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // The style works out the contents rectangle from this option and may leave a default or flat
    // button different room, so both states are passed on.
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The contents rectangle holds picture and caption together; a 16 pixel icon with its gap of 4
    // takes 20 from the left.
    if (!button->icon().isNull())
        room.setLeft(room.left() + button->iconSize().width() + 4);
    out.check(nameOf(button), shown(button->text()),
              button->fontMetrics().size(Qt::TextShowMnemonic, button->text()), room.size());
}

// Serves check boxes and radio buttons alike: `contents` names the style's rectangle beside the
// indicator, the one thing that differs between them.
void checkIndicatorButton(Collector& out, const QAbstractButton* button, QStyle::SubElement contents) {
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    out.check(nameOf(button), shown(button->text()),
              button->fontMetrics().size(Qt::TextShowMnemonic, button->text()), room.size());
}

void checkGroupBox(Collector& out, const QGroupBox* box) {
    if (box->title().isEmpty())
        return;
    // The style places the title over the frame's top line, a few pixels in from each side.
    const int need = box->fontMetrics().horizontalAdvance(shown(box->title()));
    // Width alone is judged: a box 120 wide has 104 for its title.
    out.check(nameOf(box), shown(box->title()), QSize(need, 0), QSize(box->width() - 16, 0));
}

void checkTabs(Collector& out, const QTabBar* bar) {
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QString text = shown(bar->tabText(i));
        // tabRect() covers the whole tab, so the style's padding is added to the need instead of
        // being taken from the room: a text 40 wide with padding 24 needs 64.
        const QSize need(bar->fontMetrics().horizontalAdvance(text) + padding, bar->fontMetrics().height());
        out.check(nameOf(bar) + QStringLiteral(" tab"), text, need, bar->tabRect(i).size());
    }
}

// The header itself says where its column captions and band captions lie, as the style's label
// rectangle knows nothing of bands. `grid` is the name the lines carry.
void checkBandedHeader(Collector& out, const BandedHeader* header, const QString& grid) {
    const QFontMetrics fm = header->fontMetrics();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
        out.check(grid + QStringLiteral(" column"), caption, fm.size(0, caption),
                  header->captionRect(c).size());
    }
    for (int b = 0; b < header->bands().size(); ++b) {
        const QString caption = header->bands()[b].caption;
        const QRect room = header->bandCaptionRect(b);
        // A band with an empty rectangle has nowhere to show its caption; without this test it
        // would be reported as cut.
        if (caption.isEmpty() || room.isEmpty())
            continue;
        out.check(grid + QStringLiteral(" band"), caption, fm.size(0, caption), room.size());
    }
}

void checkHeader(Collector& out, const QHeaderView* header) {
    if (header->orientation() != Qt::Horizontal || !header->model())
        return;
    // A header is normally a child of its view, so the view's name is used: a grid "grdItems"
    // gives "grdItems column".
    const QString grid = header->parentWidget() ? nameOf(header->parentWidget()) : nameOf(header);
    // Must come before the plain measuring below, since a BandedHeader is a QHeaderView too and
    // would otherwise be measured by the wrong rectangles.
    if (const auto* banded = qobject_cast<const BandedHeader*>(header)) {
        checkBandedHeader(out, banded, grid);
        return;
    }
    const QFontMetrics fm = header->fontMetrics();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = c;
        option.orientation = Qt::Horizontal;
        option.text = header->model()->headerData(c, Qt::Horizontal).toString();
        option.rect = QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
        // The style may keep room for the arrow, so the sorted column can have less for its title.
        // Ascending maps to SortDown, as QHeaderView itself does.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == c)
            option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder
                                       ? QStyleOptionHeader::SortDown
                                       : QStyleOptionHeader::SortUp;
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        out.check(grid + QStringLiteral(" column"), option.text, fm.size(0, option.text), room.size());
    }
}

// qobject_cast also accepts subclasses, and none of these eight classes derives from another, so
// the order of the tests does not matter. A widget of another kind adds nothing.
void checkWidget(Collector& out, const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        checkLabel(out, label);
    else if (const auto* tool = qobject_cast<const QToolButton*>(w))
        checkToolButton(out, tool);
    else if (const auto* push = qobject_cast<const QPushButton*>(w))
        checkPushButton(out, push);
    else if (const auto* check = qobject_cast<const QCheckBox*>(w))
        checkIndicatorButton(out, check, QStyle::SE_CheckBoxContents);
    else if (const auto* radio = qobject_cast<const QRadioButton*>(w))
        checkIndicatorButton(out, radio, QStyle::SE_RadioButtonContents);
    else if (const auto* box = qobject_cast<const QGroupBox*>(w))
        checkGroupBox(out, box);
    else if (const auto* bar = qobject_cast<const QTabBar*>(w))
        checkTabs(out, bar);
    else if (const auto* header = qobject_cast<const QHeaderView*>(w))
        checkHeader(out, header);
}

} // namespace

QStringList TextFit::clippedTexts(const QWidget* root) {
    Collector out;
    if (!root)
        return out.lines();
    // The root is checked even when it is hidden; the visibility test below applies to its
    // descendants.
    checkWidget(out, root);
    // isVisibleTo() asks whether a widget would show if `root` did, so a screen that has not been
    // shown can be checked as well.
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        // Only what the screen shows: hidden controls and other windows (menus, dialogs) are not part of it.
        if (!w->isVisibleTo(root) || (w->isWindow() && w != root))
            continue;
        checkWidget(out, w);
    }
    return out.lines();
}

// A disabled band is passed over whole. In the others the report measures with its own textWidth()
// in the element's font, so need and room come from the same source.
QStringList TextFit::clippedTexts(const BandedReport& report) {
    Collector out;
    for (BandKind kind :
         {BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail, BandKind::PageFooter}) {
        const auto& band = report.band(kind);
        if (!band.isEnabled())
            continue;
        for (const auto& e : band.elements()) {
            // Wrapped elements may use more lines, and one without a positive width has no fixed
            // room to compare with.
            if (!e.enabled || e.wordWrap || e.width <= 0)
                continue;
            if (e.kind == ElementKind::Text) {
                out.checkWidth(e.name, e.text, report.textWidth(e.text, e.font), e.width);
            } else if (e.kind == ElementKind::DataText) {
                // Each row is measured, so a column too narrow for three values gives three lines,
                // and a report without rows gives none for its data texts.
                for (int row = 0, rows = report.rowCount(); row < rows; ++row) {
                    const QString value = report.cellText(row, e.dataColumn);
                    out.checkWidth(e.name, value, report.textWidth(value, e.font), e.width);
                }
            }
        }
    }
    return out.lines();
}

} // namespace testsupport
