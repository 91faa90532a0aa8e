#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>

class QProgressBar;

namespace epta {

// The progress log of an action and the bar that goes with it: one line per entry, in its colour (bold
// unless black), always scrolled to the last line. It keeps what a person can read, at most the last
// `kKeptLines` lines, with a first line telling how many were left out; every line still goes out through
// `lineAdded`. While entries come in, the window repaints and answers a few dozen times a second.
//
// A long run of lines (a file's load) goes in a `Batch`: its lines go into the document together each time
// the window is due to repaint, and the rest when the batch closes. Outside a batch each line goes in at
// once.
class ProgressLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProgressLog(QWidget* parent = nullptr);

    // Holds the lines added while it lives; batches may nest, the outermost one writes what is left.
    class Batch {
    public:
        explicit Batch(ProgressLog& log) : m_log(log) { ++m_log.m_batches; }
        ~Batch() {
            if (--m_log.m_batches == 0)
                m_log.flush();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ProgressLog& m_log;
    };

    static constexpr int kKeptLines = 10000;
    // Lines are left out this many at a time: each removal lays the log out again.
    static constexpr int kDroppedAtOnce = 500;
    // A batch writes its lines once this many are held, even before the window is due to repaint.
    static constexpr int kHeldAtMost = 1000;

    void add(const QString& text, const QColor& colour);
    void clearLog();
    // How many lines were left out of the log since it was last cleared.
    qint64 droppedLines() const { return m_dropped; }

    void setProgressBar(QProgressBar* bar) { m_bar = bar; }
    QProgressBar* progressBar() const { return m_bar; }
    // Moves the bar to `value`. A bar paints itself at once on every change, so it follows as often as the
    // window repaints, and always reaches its end.
    void setProgress(int value);

signals:
    // A line was added to the log (whether or not it is still kept).
    void lineAdded(const QString& text);

private:
    // Writes the lines a batch holds into the document.
    void flush();
    // Leaves out the `count` oldest lines and tells in the first line how many were left out so far.
    void dropOldest(int count);
    // Whether the window is due to repaint; restarts the clock when it is.
    bool repaintDue();

    struct Line {
        QString text;
        QColor colour;
    };

    QList<Line> m_held;
    int m_batches = 0;
    QProgressBar* m_bar = nullptr;
    QElapsedTimer m_barClock;
    bool m_hasLines = false;
    int m_kept = 0;
    qint64 m_dropped = 0;
    QElapsedTimer m_repaintClock;
    static constexpr int kRepaintIntervalMs = 40;
};

} // namespace epta
