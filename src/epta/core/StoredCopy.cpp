/*
 * Appends each line to a temporary file and then hands that same open file out for reading, so
 * writer and reader share one position in it.
 */
#include "StoredCopy.h"

#include "shared/GeneralError.h"

#include <QDir>
#include <QTemporaryFile>

namespace epta {

namespace {

QString writeFailed(const QTemporaryFile& file) {
    return QStringLiteral("Não foi possível gravar a cópia do arquivo em \"%1\".")
        .arg(QDir::toNativeSeparators(file.fileName()));
}

} // namespace

StoredCopy::StoredCopy()
    : m_file(std::make_shared<QTemporaryFile>(
          QDir(QDir::tempPath()).filePath(QStringLiteral("epta-copia-XXXXXX")))) {
    if (!m_file->open())
        throw shared::GeneralError(
            QStringLiteral("Não foi possível criar a cópia do arquivo na pasta temporária \"%1\".")
                .arg(QDir::toNativeSeparators(QDir::tempPath())),
            m_file->errorString());
}

StoredCopy::~StoredCopy() = default;

void StoredCopy::add(const QString& line) {
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    // The flag is tested before the write, so after one failure each later line is refused too and
    // the copy never continues past a gap.
    if (m_whole && m_file->write(bytes) == bytes.size())
        return;
    m_whole = false;
    throw shared::GeneralError(writeFailed(*m_file), m_file->errorString());
}

std::shared_ptr<QIODevice> StoredCopy::device() const {
    // The rewind moves the position that add() writes at, so lines belong before this call. The
    // pointer handed out shares ownership and keeps the file after this object is gone.
    if (!m_file->flush() || !m_file->seek(0))
        throw shared::GeneralError(writeFailed(*m_file), m_file->errorString());
    return m_file;
}

} // namespace epta
