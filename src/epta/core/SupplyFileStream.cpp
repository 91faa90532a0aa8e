#include "SupplyFileStream.h"

#include <algorithm>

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
    const QChar* at = block.constData();
    const QChar* const blockEnd = at + block.size();
    if (!m_started) {
        while (at != blockEnd && at->unicode() <= ' ')
            ++at; // the blanks at the start are trimmed
        if (at == blockEnd)
            return;
        m_started = true;
    }
    const QChar* const end = at + std::min<qint64>(blockEnd - at, m_remaining);
    m_remaining -= end - at;
    // A line's characters go in as one run up to its end, not one by one: a file's text is mostly lines.
    while (at != end) {
        const QChar* lineEnd = at;
        while (lineEnd != end && *lineEnd != QLatin1Char('\r') && *lineEnd != QLatin1Char('\n'))
            ++lineEnd;
        if (lineEnd != at)
            takeRun(at, lineEnd - at);
        if (lineEnd == end)
            break;
        takeLineEnd(*lineEnd);
        at = lineEnd + 1;
    }
    if (m_remaining == 0)
        finish();
}

void SupplyFileStream::takeLineEnd(QChar c) {
    if (c == QLatin1Char('\n') && m_afterCr) {
        m_afterCr = false; // the LF of a CR LF
        return;
    }
    m_afterCr = c == QLatin1Char('\r');
    endLine();
}

void SupplyFileStream::takeRun(const QChar* characters, qsizetype count) {
    m_afterCr = false;
    m_line.append(characters, count);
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
