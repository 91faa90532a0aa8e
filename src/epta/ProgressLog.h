#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>

class QProgressBar;

namespace epta {

// The progress log of an action and the bar that goes with it: one line per entry, in its colour (bold
// unless black), always scrolled to the last line. It keeps what a person can read, at most the last
// `kKeptLines` lines, with a first line telling how many were left out; every line still goes out through
// `lineAdded`. While entries come in, the window repaints and answers a few dozen times a second.
class ProgressLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProgressLog(QWidget* parent = nullptr);

    static constexpr int kKeptLines = 10000;
    // Lines are left out this many at a time: each removal lays the log out again.
    static constexpr int kDroppedAtOnce = 500;

    void add(const QString& text, const QColor& colour);
    void clearLog();
    // How many lines were left out of the log since it was last cleared.
    qint64 droppedLines() const { return m_dropped; }

    void setProgressBar(QProgressBar* bar) { m_bar = bar; }
    // Moves the bar to `value`. A bar paints itself at once on every change, so it follows as often as the
    // window repaints, and always reaches its end.
    void setProgress(int value);

signals:
    // A line was added to the log (whether or not it is still kept).
    void lineAdded(const QString& text);

private:
    // Leaves out the oldest line kept and counts it in the first line.
    // Leaves out the `count` oldest lines and tells in the first line how many were left out so far.
    void dropOldest(int count);
    // Whether the window is due to repaint; restarts the clock when it is.
    bool repaintDue();

    QProgressBar* m_bar = nullptr;
    QElapsedTimer m_barClock;
    bool m_hasLines = false;
    int m_kept = 0;
    qint64 m_dropped = 0;
    QElapsedTimer m_repaintClock;
    static constexpr int kRepaintIntervalMs = 40;
};

} // namespace epta
