#include "ProgressLog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace epta {

ProgressLog::ProgressLog(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ProgressLog::clearLog() {
    clear();
    m_hasLines = false;
}

void ProgressLog::add(const QString& text, const QColor& colour) {
    // One block per line: appending never lays the whole log out again, so long files stay fast.
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontWeight(colour == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (m_hasLines)
        cursor.insertBlock();
    cursor.insertText(text, format);
    m_hasLines = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    if (focusPolicy() != Qt::NoFocus && isVisible())
        setFocus();
    // Pending window messages go through so the screen repaints and answers during long loads; more
    // than a few dozen times a second would only spend the load's time on painting.
    if (repaintDue())
        QCoreApplication::processEvents();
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
