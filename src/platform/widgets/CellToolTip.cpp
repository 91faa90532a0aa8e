/*
 * Normalises line breaks once, in wholeText(), and builds the one-line text and the cut test on
 * it.
 */
#include "CellToolTip.h"

#include <QFontMetrics>

namespace platform::widgets {

QString CellToolTip::wholeText(const QString& stored) {
    QString text = stored;
    // CR LF goes first; replacing lone CRs first would turn each pair into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString CellToolTip::oneLine(const QString& stored) {
    return wholeText(stored).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool CellToolTip::cuts(const QString& shown, const QString& whole, const QFontMetrics& metrics, int width) {
    return wholeText(whole).contains(QLatin1Char('\n')) || metrics.horizontalAdvance(shown) > width;
}

} // namespace platform::widgets
