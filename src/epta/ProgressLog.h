#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>

namespace epta {

// The progress log of an action: one line per entry, in its colour (bold unless black), always scrolled
// to the last line. While entries come in, the window repaints and answers a few dozen times a second.
class ProgressLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProgressLog(QWidget* parent = nullptr);

    void add(const QString& text, const QColor& colour);
    void clearLog();

private:
    bool m_hasLines = false;
    QElapsedTimer m_repaintClock;
    static constexpr int kRepaintIntervalMs = 40;
};

} // namespace epta
