/*
 * Keeps a list of text lines whose edits end in changed(), which calls the owner's handler at once
 * or, between beginUpdate and endUpdate, marks one call as pending for the outermost endUpdate.
 */
#include "SqlLines.h"

namespace platform::db {

void SqlLines::add(const QString& line) {
    m_lines << line;
    changed();
}

void SqlLines::insert(int index, const QString& line) {
    m_lines.insert(index, line);
    changed();
}

void SqlLines::set(int index, const QString& line) {
    m_lines[index] = line;
    changed();
}

void SqlLines::removeAt(int index) {
    m_lines.removeAt(index);
    changed();
}

void SqlLines::clear() {
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    changed();
}

void SqlLines::setLines(const QStringList& lines) {
    m_lines = lines;
    changed();
}

void SqlLines::setText(const QString& text) {
    QString normalized = text;
    // Pairs go first; otherwise "A\r\nB" would gain an empty line between A and B.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // One final break opens no line: "A\n" gives one line, an empty text none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setLines(lines);
}

int SqlLines::lastIndexContaining(const QString& fragment) const {
    for (int i = count() - 1; i >= 0; --i)
        if (m_lines.at(i).contains(fragment))
            return i;
    return -1;
}

void SqlLines::endUpdate() {
    // An unmatched call does nothing, so the depth stays at zero or above.
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        m_pending = false;
        if (m_onChange)
            m_onChange();
    }
}

void SqlLines::changed() {
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    if (m_onChange)
        m_onChange();
}

} // namespace platform::db
