#pragma once

#include <QString>
#include <QStringList>

namespace epta {

// The kinds of entry of an import's progress log: the screen writes them in green, red and orange.
enum class LogTone { Ok, Error, Warning };

// What a session asks and tells the one who runs it: the detail screen answers with its message boxes and
// writes its progress log; the command line answers from its options and prints.
class ImportDialogue {
public:
    virtual ~ImportDialogue() = default;

    // A question answered yes or no ("Atenção! Arquivo já importado! ...", the processing confirmation).
    virtual bool confirm(const QString& question) = 0;
    // A warning that ends what was asked ("Atenção! Não é pemitido alteração dos dados, ...").
    virtual void warn(const QString& text) = 0;

    virtual void clearLog() = 0;
    virtual void log(const QString& text, LogTone tone) = 0;
    // The lines of a load are logged between these two calls (the screen shows them a screenful at a time).
    virtual void linesBegin() {}
    virtual void linesEnd() {}

    // Progress of a load or a pass over the lines: `total` lines to go through, `done` gone through.
    virtual void progressStart(qint64 total) = 0;
    virtual void progress(int done) = 0;
};

} // namespace epta
