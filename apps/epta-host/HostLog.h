#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

// The log an operator reads while the host works without the screens: each line printed whole as it comes
// (what a file or a message carries shown escaped, see TerminalText), the path and name of the file being
// worked on kept on one line wherever a text quotes them, and the moment of the last line kept as the sign
// that the work is moving (see ProgressWatchdog).
class HostLog {
public:
    // Lines go to `stream`: standard output, or standard error when the reports go out there.
    explicit HostLog(std::FILE* stream);

    void print(const QString& text);
    // The file being worked on from now on (empty: none).
    void setFile(const QString& path);
    // `text` with the current file's path and name written visibly on one line (see TerminalText::inLine).
    QString withNamesInLine(QString text) const;

    // Something moved without a line being printed (a line of the file was stored).
    void progressed() { m_lastProgress.restart(); }
    qint64 msSinceProgress() const { return m_lastProgress.elapsed(); }

private:
    std::FILE* m_stream;
    QString m_path;
    // The path and name as withNamesInLine writes them, made once per file rather than for every line of
    // its log; empty while the path needs no escaping.
    QString m_pathInLine;
    QString m_name;
    QString m_nameInLine;
    QElapsedTimer m_lastProgress;
};
