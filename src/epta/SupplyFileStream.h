#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <deque>
#include <optional>

namespace epta {

// Hands out the lines of a supply file one at a time, as the whole text trimmed and split at CR LF, LF or CR
// would give them, without holding the file: the bytes are decoded in blocks (a byte-order mark selects
// UTF-8 or UTF-16, otherwise the configured single-byte code page), the blanks at the start are dropped, and
// a run of blanks is held back until a character follows it, so the blanks at the very end make no line.
class SupplyFileStream {
public:
    // Reads from `device`, open for reading, which must outlive the stream. Raises a GeneralError when the
    // code page is not known.
    SupplyFileStream(QIODevice& device, const QByteArray& codePage);

    // The next line; false after the last one. Raises a GeneralError naming `fileName` when the device
    // fails while it is read.
    bool next(QString& line, const QString& fileName = {});

private:
    void readBlock(const QString& fileName);
    void feed(QStringView text);
    void take(QChar c);

    QIODevice& m_device;
    QByteArray m_codePage;
    std::optional<QStringDecoder> m_decoder;
    bool m_atEnd = false;
    bool m_started = false;      // a character above blank was seen
    bool m_afterCr = false;      // the last character taken ended a line with CR
    QString m_blanks;            // blanks since the last character above blank
    QString m_line;              // the line being put together
    std::deque<QString> m_ready; // lines complete, not yet handed out
};

} // namespace epta
