#include "SupplyFileStream.h"

namespace epta {

SupplyFileStream::SupplyFileStream(QIODevice& device, const QByteArray& codePage,
                                   const SupplyFileShape& shape, const QString& fileName)
    : m_decoder(device, codePage, fileName), m_fileName(fileName), m_remaining(shape.characters) {}

bool SupplyFileStream::next(QString& line) {
    while (m_ready.empty() && !m_atEnd)
        readBlock();
    if (m_ready.empty())
        return false;
    line = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

void SupplyFileStream::readBlock() {
    QString block;
    if (m_remaining == 0 || !m_decoder.next(block)) {
        finish();
        return;
    }
    for (const QChar c : std::as_const(block)) {
        if (!m_started) {
            if (c.unicode() <= ' ')
                continue; // the blanks at the start are trimmed
            m_started = true;
        }
        take(c);
        if (--m_remaining == 0)
            break;
    }
    if (m_remaining == 0)
        finish();
}

void SupplyFileStream::take(QChar c) {
    if (c == QLatin1Char('\n') && m_afterCr) {
        m_afterCr = false; // the LF of a CR LF
        return;
    }
    m_afterCr = c == QLatin1Char('\r');
    if (m_afterCr || c == QLatin1Char('\n')) {
        endLine();
        return;
    }
    m_line.append(c);
    if (m_line.size() > SupplyFileShape::kLongestLine)
        SupplyFileShape::refuseLongLine(m_lines + 1, m_fileName); // the file changed since it was measured
}

void SupplyFileStream::endLine() {
    m_ready.push_back(std::move(m_line));
    m_line.clear();
    ++m_lines;
}

void SupplyFileStream::finish() {
    if (m_atEnd)
        return;
    m_atEnd = true;
    // The text's last character is above blank: its line is never empty, and has no line end after it.
    if (m_started)
        endLine();
}

} // namespace epta
