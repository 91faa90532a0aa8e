#pragma once

#include "epta/core/ImportDialogue.h"

class HostLog;

// How the command line answers an import session: every line the session logs is printed as it comes,
// indented under the file or import it belongs to; a question is printed with the answer yes (the command
// line asks the session only for what its command asked: a new import is never asked whether to overwrite,
// processing and undo are confirmed by the command itself), a warning with the message box's title.
class ConsoleDialogue : public epta::ImportDialogue {
public:
    explicit ConsoleDialogue(HostLog& log) : m_log(log) {}

    bool confirm(const QString& question) override;
    void warn(const QString& text) override;
    void clearLog() override {}
    void log(const QString& text, epta::LogTone tone) override;
    void progressStart(qint64 total) override;
    void progress(int done) override;

    // The last line the session logged as an error (after a processing or undo that failed, its "Falha no
    // Processamento, Erro: ..." line); empty when there was none.
    const QString& lastError() const { return m_lastError; }

private:
    HostLog& m_log;
    QString m_lastError;
};
