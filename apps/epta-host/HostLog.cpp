#include "HostLog.h"

#include "TerminalText.h"

#include <QFileInfo>

HostLog::HostLog(std::FILE* stream) : m_stream(stream) {
    m_lastProgress.start();
}

void HostLog::print(const QString& text) {
    TerminalText::printLine(m_stream, text);
    progressed();
}

void HostLog::setFile(const QString& path) {
    m_path = path;
}

QString HostLog::withNamesInLine(QString text) const {
    if (m_path.isEmpty() || TerminalText::inLine(m_path) == m_path)
        return text;
    const QString name = QFileInfo(m_path).fileName();
    return text.replace(m_path, TerminalText::inLine(m_path)).replace(name, TerminalText::inLine(name));
}
