#pragma once

#include "SupplyFileDecoder.h"
#include "SupplyFileShape.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <deque>

namespace epta {

// Hands out the lines of a supply file one at a time, as the whole text trimmed and split at CR LF, LF or CR
// would give them, without holding the file: the characters are decoded a block at a time, the blanks at
// the start are dropped, and the text ends where its measure (SupplyFileShape) says, so no blank is held
// back and nothing after the text's last character is read. No more than a block's lines and one line are
// held at a time.
class SupplyFileStream {
public:
    // Reads from `device`, open for reading at the point where `shape` was measured from, which must
    // outlive the stream and hold what it held then. Raises a GeneralError when the code page is not known.
    SupplyFileStream(QIODevice& device, const QByteArray& codePage, const SupplyFileShape& shape,
                     const QString& fileName = {});

    // The next line; false after the last one. Raises a GeneralError naming the file when the device fails
    // while it is read, or when it now holds a line longer than a measured file may.
    bool next(QString& line);

private:
    void readBlock();
    void takeLineEnd(QChar c);                              // a CR or an LF
    void takeRun(const QChar* characters, qsizetype count); // characters of one line, no line end
    void endLine();
    void finish();

    SupplyFileDecoder m_decoder;
    QString m_fileName;
    qint64 m_remaining;     // characters of the text not read yet
    bool m_atEnd = false;   // every line of the text is complete
    bool m_started = false; // a character above blank was seen
    bool m_afterCr = false; // the last character taken ended a line with CR
    qint64 m_lines = 0;     // lines complete so far
    QString m_line;         // the line being put together
    std::deque<QString> m_ready;
};

} // namespace epta
