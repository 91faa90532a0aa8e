#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace epta {

// The characters of a supply file, a block at a time, from where the device stands: a byte-order mark at the
// start selects UTF-8 or UTF-16 (LE or BE), otherwise the bytes are in the configured single-byte code page.
class SupplyFileDecoder {
public:
    // Reads from `device`, open for reading, which must outlive the decoder; `fileName` names the file in a
    // read error. Raises a GeneralError when the code page is not known.
    SupplyFileDecoder(QIODevice& device, const QByteArray& codePage, const QString& fileName);

    // The characters of the next block (empty ones are possible); false once the device is at its end and
    // the last character has come out. Raises a GeneralError when the device fails.
    bool next(QString& characters);

    // The message of a file that cannot be read.
    static QString readFailed(const QString& fileName);

private:
    QIODevice& m_device;
    QByteArray m_codePage;
    QString m_fileName;
    std::optional<QStringDecoder> m_decoder;
    bool m_atEnd = false;
};

} // namespace epta
