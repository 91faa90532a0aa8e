#pragma once

#include "ProgressLog.h"
#include "epta/core/ImportDialogue.h"

#include <optional>

namespace epta {

// How the detail screen answers an import session: its questions and warnings in message boxes, its log
// in the screen's progress log (green, red, orange, bold) and its progress on the log's bar.
class DetailScreenDialogue : public ImportDialogue {
public:
    explicit DetailScreenDialogue(ProgressLog& log) : m_log(log) {}

    bool confirm(const QString& question) override;
    void warn(const QString& text) override;
    void clearLog() override;
    void log(const QString& text, LogTone tone) override;
    void linesBegin() override;
    void linesEnd() override;
    void progressStart(qint64 total) override;
    void progress(int done) override;

    static QColor colourOf(LogTone tone);

private:
    ProgressLog& m_log;
    std::optional<ProgressLog::Batch> m_batch;
};

} // namespace epta
