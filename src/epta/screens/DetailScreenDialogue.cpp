/*
 * Passes an import session's questions, warnings, log lines and progress to message boxes and to
 * one ProgressLog, which it refers to but does not own. Lines logged between linesBegin and
 * linesEnd fall within one batch on that log.
 */
#include "DetailScreenDialogue.h"

#include "platform/widgets/MessageBoxes.h"

#include <QProgressBar>
#include <algorithm>
#include <limits>

namespace epta {

using platform::widgets::MessageBoxes;

QColor DetailScreenDialogue::colourOf(LogTone tone) {
    switch (tone) {
    case LogTone::Ok:
        return QColor(0, 128, 0);
    case LogTone::Error:
        return QColor(255, 0, 0);
    case LogTone::Warning:
        return QColor(200, 100, 0);
    }
    // Reached only by a value outside the cases above; such a tone gets the same green as Ok.
    return QColor(0, 128, 0);
}

bool DetailScreenDialogue::confirm(const QString& question) {
    // Any answer other than yes counts as a no.
    return MessageBoxes::confirm(question) == platform::widgets::mrYes;
}

void DetailScreenDialogue::warn(const QString& text) {
    MessageBoxes::warning(text);
}

void DetailScreenDialogue::clearLog() {
    m_log.clearLog();
}

void DetailScreenDialogue::log(const QString& text, LogTone tone) {
    m_log.add(text, colourOf(tone));
}

void DetailScreenDialogue::linesBegin() {
    // The lines' entries go into the log a screenful at a time; all of them are there when it ends.
    m_batch.emplace(m_log);
}

// Destroying the batch ends it; without an open batch this does nothing.
void DetailScreenDialogue::linesEnd() {
    m_batch.reset();
}

void DetailScreenDialogue::progressStart(qint64 total) {
    if (QProgressBar* bar = m_log.progressBar()) {
        bar->setValue(0);
        // The bar counts in int, so a total of 3,000,000,000 is cut to 2,147,483,647 instead of
        // wrapping to a negative maximum.
        bar->setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    }
}

void DetailScreenDialogue::progress(int done) {
    m_log.setProgress(done);
}

} // namespace epta
