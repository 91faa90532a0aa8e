/*
 * Encodes the text in memory first, then writes it in one go, replacing a file of the same name.
 */
#include "StoredFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace epta {

QString StoredFileWriter::write(const QString& folder, const QString& name, const QString& text,
                                const QByteArray& codePage) {
    // Folders in the stored name are dropped: "../x/a.txt" becomes "a.txt".
    const QString plainName = QFileInfo(name).fileName();
    if (plainName.isEmpty() || plainName == QLatin1String(".") || plainName == QLatin1String(".."))
        return {};
    QStringEncoder encoder(codePage.constData());
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder(text)) : text.toUtf8();
    const QString path = QDir(folder).filePath(plainName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    // The error is looked at after the close, so a failure while closing also gives an empty
    // answer.
    return file.error() == QFileDevice::NoError ? path : QString();
}

} // namespace epta
