#include "ProgressLog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace epta {

ProgressLog::ProgressLog(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // A log is never undone: an undo history would keep every line ever written.
    document()->setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ProgressLog::clearLog() {
    clear();
    m_held.clear();
    m_hasLines = false;
    m_kept = 0;
    m_dropped = 0;
}

void ProgressLog::dropOldest(int count) {
    // The note is the first line. The first time, the oldest line gives its place to it and the next
    // `count - 1` go; later the `count` lines after it go.
    QTextDocument* doc = document();
    const QTextBlock from = m_dropped == 0 ? doc->firstBlock() : doc->firstBlock().next();
    QTextBlock to = from;
    for (int i = m_dropped == 0 ? 1 : 0; i < count; ++i)
        to = to.next();
    QTextCursor cursor(doc);
    cursor.setPosition(from.position());
    cursor.setPosition(to.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_dropped += count;
    m_kept -= count;
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(QColor(Qt::darkGray));
    cursor.insertText(QStringLiteral("(%1 linhas anteriores foram omitidas.)").arg(m_dropped), format);
}

void ProgressLog::add(const QString& text, const QColor& colour) {
    emit lineAdded(text);
    m_held.append({text, colour});
    const bool due = repaintDue();
    if (m_batches == 0 || due || m_held.size() >= kHeldAtMost)
        flush();
    // Pending window messages go through so the screen repaints and answers during long loads; more
    // than a few dozen times a second would only spend the load's time on painting.
    if (due)
        QCoreApplication::processEvents();
}

void ProgressLog::flush() {
    if (m_held.isEmpty())
        return;
    // One block per line: appending never lays the whole log out again, so long files stay fast. The lines
    // held go in as one change to the document: after each change the view lays out and measures the end
    // of the document again, which a line at a time made about a third of a load's work.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    for (const Line& line : std::as_const(m_held)) {
        format.setForeground(line.colour);
        format.setFontWeight(line.colour == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
        if (m_hasLines)
            cursor.insertBlock();
        cursor.insertText(line.text, format);
        m_hasLines = true;
    }
    cursor.endEditBlock();
    m_kept += int(m_held.size());
    m_held.clear();
    while (m_kept > kKeptLines)
        dropOldest(kDroppedAtOnce);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    if (focusPolicy() != Qt::NoFocus && isVisible())
        setFocus();
}

bool ProgressLog::repaintDue() {
    if (m_repaintClock.isValid() && m_repaintClock.elapsed() < kRepaintIntervalMs)
        return false;
    m_repaintClock.restart();
    return true;
}

void ProgressLog::setProgress(int value) {
    if (!m_bar)
        return;
    if (value >= m_bar->maximum() || value <= m_bar->minimum() || !m_barClock.isValid() ||
        m_barClock.elapsed() >= kRepaintIntervalMs) {
        m_bar->setValue(value);
        m_barClock.restart();
    }
}

} // namespace epta
