#include "FolderLock.h"

#include "TerminalText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The holder writes its pid right after it takes the lock: a second watcher starting in that instant finds
// the file empty, or still holding the pid of a watcher that ended, so it looks again for a while before it
// gives up naming the holder.
constexpr int kPidReadAttempts = 250;
constexpr int kPidReadPauseMs = 20;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The holder's pid as its lock file tells it; empty when it does not (yet).
QString holderOf(int fd) {
    for (int attempt = 0; attempt < kPidReadAttempts; ++attempt) {
        char buffer[32] = {};
        const ssize_t read = ::pread(fd, buffer, sizeof buffer - 1, 0);
        const QByteArray text = read > 0 ? QByteArray(buffer, int(read)).trimmed() : QByteArray();
        bool number = false;
        const qint64 pid = text.toLongLong(&number);
        // A process that exists (one of another user answers EPERM) is the holder; any other is one that
        // wrote the file before it.
        if (number && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            return QString::number(pid);
        QThread::msleep(kPidReadPauseMs);
    }
    return {};
}

} // namespace

FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd); // frees the lock
}

bool FolderLock::acquire(const QString& folder, QString* error) {
    const QString path = QDir(folder).filePath(fileName());
    const QByteArray native = QFile::encodeName(path);
    // Not inherited by the programs the plug-in may start (a viewer of a stored copy): they must not keep
    // the folder held after the watcher ends.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int cause = errno;
        *error = QStringLiteral("Não foi possível criar o arquivo de trava %1: %2")
                     .arg(TerminalText::inLine(path), systemError(cause));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        if (cause == EWOULDBLOCK) {
            const QString holder = holderOf(fd);
            *error = (holder.isEmpty()
                          ? QStringLiteral("A pasta %1 já é vigiada por outro processo; este não é iniciado.")
                                .arg(TerminalText::inLine(folder))
                          : QStringLiteral("A pasta %1 já é vigiada pelo processo %2; este não é iniciado.")
                                .arg(TerminalText::inLine(folder), holder)) +
                     QStringLiteral(" (trava: %1)").arg(TerminalText::inLine(path));
        } else {
            *error = QStringLiteral("Não foi possível travar o arquivo %1: %2")
                         .arg(TerminalText::inLine(path), systemError(cause));
        }
        ::close(fd);
        return false;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size()) {
        // The lock holds without it; a second watcher just cannot name this one.
        const int cause = errno;
        *error = QStringLiteral("Não foi possível gravar o número do processo no arquivo de trava %1: %2")
                     .arg(TerminalText::inLine(path), systemError(cause));
    }
    m_fd = fd;
    return true;
}
