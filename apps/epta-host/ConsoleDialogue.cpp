/*
 * Turns the session's calls into printed log lines with a prefix for each kind, and passes
 * progress on without its figures.
 */
#include "ConsoleDialogue.h"

#include "HostLog.h"

bool ConsoleDialogue::confirm(const QString& question) {
    m_log.print(QStringLiteral("[Confirmação] ") + m_log.withNamesInLine(question));
    return true;
}

void ConsoleDialogue::warn(const QString& text) {
    m_log.print(QStringLiteral("[Advertência] ") + m_log.withNamesInLine(text));
}

void ConsoleDialogue::log(const QString& text, epta::LogTone tone) {
    m_log.print(QStringLiteral("  ") + m_log.withNamesInLine(text));
    // An empty error line must not wipe out the text that lastError() hands on.
    if (tone == epta::LogTone::Error && !text.isEmpty())
        m_lastError = text;
}

void ConsoleDialogue::progressStart(qint64) {
    m_log.progressed();
}

void ConsoleDialogue::progress(int) {
    m_log.progressed();
}
