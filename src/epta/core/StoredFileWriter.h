#pragma once

#include <QByteArray>
#include <QString>

namespace epta {

// Writes an import's stored copy back to a file, in the stations' code page as the file came, so the
// program that opens it sees what EPTA wrote.
class StoredFileWriter {
public:
    // Writes `text` into `folder` under the plain file name of `name` (no stored value can place the file
    // elsewhere); answers the file's path, or an empty text when there is no usable name or the file
    // cannot be written. An unknown `codePage` writes UTF-8.
    static QString write(const QString& folder, const QString& name, const QString& text,
                         const QByteArray& codePage);
};

} // namespace epta
