/*
 * Prints log lines, restarting the progress clock each time, and swaps the current file's path and
 * name for the escaped forms that setFile prepares.
 */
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
    m_pathInLine.clear();
    m_name.clear();
    m_nameInLine.clear();
    if (path.isEmpty() || TerminalText::inLine(path) == path)
        return;
    m_pathInLine = TerminalText::inLine(path);
    m_name = QFileInfo(path).fileName();
    m_nameInLine = TerminalText::inLine(m_name);
}

QString HostLog::withNamesInLine(QString text) const {
    if (m_pathInLine.isEmpty())
        return text;
    // The path goes first: replacing the name inside it would stop it from matching.
    return text.replace(m_path, m_pathInLine).replace(m_name, m_nameInLine);
}
