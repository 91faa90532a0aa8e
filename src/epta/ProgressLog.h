#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>

class QProgressBar;

namespace epta {

// The progress log of an action and the bar that goes with it: one line per entry, in its colour (bold
// unless black), always scrolled to the last line. While entries come in, the window repaints and answers a
// few dozen times a second.
class ProgressLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProgressLog(QWidget* parent = nullptr);

    void add(const QString& text, const QColor& colour);
    void clearLog();

    void setProgressBar(QProgressBar* bar) { m_bar = bar; }
    // Moves the bar to `value`. A bar paints itself at once on every change, so it follows as often as the
    // window repaints, and always reaches its end.
    void setProgress(int value);

private:
    // Whether the window is due to repaint; restarts the clock when it is.
    bool repaintDue();

    QProgressBar* m_bar = nullptr;
    QElapsedTimer m_barClock;
    bool m_hasLines = false;
    QElapsedTimer m_repaintClock;
    static constexpr int kRepaintIntervalMs = 40;
};

} // namespace epta
