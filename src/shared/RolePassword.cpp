/*
 * Fetches the role's password from one of two environment settings and refuses it unless it fits
 * the accepted alphabet. Control runs from load through fromEnvironment, which picks the source,
 * calls readFile when a file is named, and passes the result to check before returning it. Each
 * failure leaves as a GeneralError, with the system's own words as technical text where a system
 * call failed. Nothing is cached, so every call reads the source again.
 */
#include "RolePassword.h"

#include "GeneralError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        // A failed open leaves a negative descriptor here, and there is then nothing to close.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, by then perhaps another file's.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Far more than any role password; a bigger file is not a password file.
constexpr qsizetype kMaxFileSize = 1024;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString RolePassword::load() {
    return fromEnvironment(QProcessEnvironment::systemEnvironment());
}

QString RolePassword::fromEnvironment(const QProcessEnvironment& environment) {
    const QString variable = QString::fromLatin1(kVariable);
    const QString fileVariable = QString::fromLatin1(kFileVariable);
    // Presence is tested, not content: a variable set to an empty text counts as configured and is
    // refused as empty below, instead of passing for a missing one.
    const bool inVariable = environment.contains(variable);
    const bool inFile = environment.contains(fileVariable);
    if (inVariable && inFile)
        // Two sources that may disagree: refusing is better than guessing which one the deployment meant.
        throw GeneralError(QStringLiteral("A senha do papel VELDA_USER está configurada duas vezes: defina "
                                          "somente %1 ou somente %2.")
                               .arg(variable, fileVariable));
    if (inVariable) {
        const QString password = environment.value(variable);
        check(password, QStringLiteral("na variável de ambiente %1").arg(variable));
        return password;
    }
    if (inFile) {
        const QString path = environment.value(fileVariable);
        if (path.isEmpty())
            throw GeneralError(
                QStringLiteral("A variável de ambiente %1 está vazia: informe o arquivo com a senha do papel "
                               "VELDA_USER.")
                    .arg(fileVariable));
        const QString password = readFile(path);
        check(password, QStringLiteral("no arquivo \"%1\"").arg(path));
        return password;
    }
    throw GeneralError(
        QStringLiteral("A senha do papel VELDA_USER não está configurada: defina a variável de "
                       "ambiente %1 ou %2 (arquivo que somente o seu dono pode ler).")
            .arg(variable, fileVariable));
}

QString RolePassword::readFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the open password file from being inherited by a program the process starts
    // meanwhile.
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // errno is copied first, because building the message may call functions that overwrite
        // it.
        const int error = errno;
        throw GeneralError(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\" com a senha do papel VELDA_USER.")
                .arg(path),
            systemText(error));
    }
    // The mode is checked on the file actually opened, so it cannot be swapped between check and read.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        const int error = errno;
        throw GeneralError(
            QStringLiteral("Não foi possível verificar o arquivo \"%1\" com a senha do papel VELDA_USER.")
                .arg(path),
            systemText(error));
    }
    // A directory can also be opened read-only, so it gets as far as this test.
    if (!S_ISREG(info.st_mode))
        throw GeneralError(
            QStringLiteral(
                "\"%1\" não é um arquivo comum; informe o arquivo com a senha do papel VELDA_USER.")
                .arg(path));
    // Any right for group or others refuses the file: mode 0640 leaves 040 under the mask and is
    // reported as "modo 0640", while 0600 leaves 0 and passes.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw GeneralError(
            QStringLiteral("O arquivo \"%1\" com a senha do papel VELDA_USER pode ser lido ou "
                           "alterado por outros usuários; restrinja-o ao seu dono (chmod 600).")
                .arg(path),
            QStringLiteral("modo %1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
    QByteArray content;
    char chunk[256];
    // A read may return less than asked, so the loop goes on until one returns 0, the end of the
    // file.
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            // A signal interrupted the read before any data came; it is simply repeated.
            if (errno == EINTR)
                continue;
            const int error = errno;
            throw GeneralError(
                QStringLiteral("Não foi possível ler o arquivo \"%1\" com a senha do papel VELDA_USER.")
                    .arg(path),
                systemText(error));
        }
        if (got == 0)
            break;
        content.append(chunk, got);
        // Tested after every chunk, so at most 1280 bytes (1024 + 256) are ever held; a file of
        // exactly 1024 still passes.
        if (content.size() > kMaxFileSize)
            throw GeneralError(
                QStringLiteral("O arquivo \"%1\" é grande demais para conter a senha do papel VELDA_USER.")
                    .arg(path));
    }
    // Editors end the file with a line break; it is not part of the password.
    if (content.endsWith('\n'))
        content.chop(1);
    // Handles Windows line ends: "ABC1\r\n" loses both characters and gives "ABC1". Only one line
    // break is removed, so a second one stays and check refuses it.
    if (content.endsWith('\r'))
        content.chop(1);
    return QString::fromUtf8(content);
}

// `origin` is a Portuguese phrase that completes the message, such as "no arquivo ...". Lower-case
// letters are refused, not converted. The ranges are compared directly because QChar's own letter
// and digit tests also accept other alphabets.
void RolePassword::check(const QString& password, const QString& origin) {
    if (password.isEmpty())
        throw GeneralError(QStringLiteral("A senha do papel VELDA_USER %1 está vazia.").arg(origin));
    for (const QChar c : password)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            throw GeneralError(QStringLiteral("A senha do papel VELDA_USER %1 contém caracteres não "
                                              "permitidos; use somente letras maiúsculas (A a Z) e dígitos.")
                                   .arg(origin));
}

} // namespace shared
