#pragma once

#include <QString>

class QFontMetrics;

namespace platform::widgets {

// What a grid cell's tool-tip says and when it shows: a cell that cuts its text, or holds more than one
// line, shows the whole text with each of its lines (messages kept one per line, separated by CR, LF or
// CR LF) on its own line. A cell that shows its whole text has no tool-tip.
class CellToolTip {
public:
    // The stored text with its line breaks made one kind ("\n").
    static QString wholeText(const QString& stored);
    // The stored text on one line, as a cell shows it: each line break becomes a blank.
    static QString oneLine(const QString& stored);
    // Whether a cell with `width` pixels for its text cuts `shown` or hides lines of `whole`.
    static bool cuts(const QString& shown, const QString& whole, const QFontMetrics& metrics, int width);
};

} // namespace platform::widgets
