#include "InProgressFolder.h"

#include "TerminalText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Renames `from` to `to` unless `to` exists, in one step; errno tells why not.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: a second name is made only when none exists, then the old
    // one goes; a second claimer's link fails, or finds the old name gone.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    if (::unlink(from.constData()) != 0) {
        const int cause = errno;
        ::unlink(to.constData());
        errno = cause;
        return false;
    }
    return true;
}

} // namespace

InProgressFolder::InProgressFolder(const QString& watchedFolder)
    : m_path(QDir(watchedFolder).filePath(name())) {}

InProgressFolder::Claim InProgressFolder::claim(const QString& file, QString* claimed, QString* error) {
    const QString target = QDir(m_path).filePath(QFileInfo(file).fileName());
    if (renameWithoutReplacing(QFile::encodeName(file), QFile::encodeName(target))) {
        *claimed = target;
        return Claim::Claimed;
    }
    const int cause = errno;
    if (cause == ENOENT && !QFileInfo::exists(file))
        return Claim::Gone;
    *error =
        cause == EEXIST
            ? QStringLiteral("Não foi possível tomar o arquivo %1: já há um arquivo de mesmo nome em %2.")
                  .arg(TerminalText::inLine(file), TerminalText::inLine(m_path))
            : QStringLiteral("Não foi possível tomar o arquivo %1 (movê-lo para %2): %3")
                  .arg(TerminalText::inLine(file), TerminalText::inLine(m_path),
                       QString::fromLocal8Bit(std::strerror(cause)));
    return Claim::Refused;
}

QStringList InProgressFolder::claimedFiles() const {
    QStringList files;
    for (const QFileInfo& file :
         QDir(m_path).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name))
        files << file.absoluteFilePath();
    return files;
}

QString InProgressFolder::noteImport(const QString& claimedFile, qlonglong importKey) {
    // Written whole or not at all: a note cut short could name another import.
    QSaveFile note(noteOf(claimedFile));
    if (!note.open(QIODevice::WriteOnly) || note.write(QByteArray::number(importKey) + '\n') < 0 ||
        !note.commit())
        return QStringLiteral("Não foi possível anotar a importação %1 do arquivo %2: %3")
            .arg(importKey)
            .arg(TerminalText::inLine(claimedFile), note.errorString());
    return {};
}

qlonglong InProgressFolder::notedImport(const QString& claimedFile) const {
    QFile note(noteOf(claimedFile));
    if (!note.open(QIODevice::ReadOnly))
        return 0; // no note: the run stopped before the import was made
    bool number = false;
    const qlonglong key = note.readAll().trimmed().toLongLong(&number);
    return number ? key : 0;
}

bool InProgressFolder::forget(const QString& claimedFile) {
    const QString note = noteOf(claimedFile);
    return QFile::remove(note) || !QFileInfo::exists(note);
}

void InProgressFolder::forgetOrphanNotes() {
    const QString suffix = noteOf(QString());
    for (const QFileInfo& note :
         QDir(m_path).entryInfoList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString path = note.absoluteFilePath();
        // One that cannot be removed is harmless while its file is away: a file claimed again under that
        // name has its note removed before it is loaded, and is not loaded while that fails.
        if (!QFileInfo::exists(path.chopped(suffix.size())))
            QFile::remove(path);
    }
}
