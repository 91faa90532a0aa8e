/*
 * Finds the ODBC password in the process environment, directly or through a file, and adds it to a
 * connection string. fromEnvironment() picks the single configured source and checks the file
 * before trusting its content; addTo() then quotes the value into the string. carriedBy() tells
 * whether a string already has a password. The failures raised here name the variable or the path,
 * and not the value.
 */
#include "OdbcPassword.h"

#include <QFile>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than any password; a bigger file is not a password file.
constexpr qsizetype kMaxFileSize = 1024;

[[noreturn]] void refuse(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

QString readOwnerOnlyFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        refuse(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\" com a senha da conexão ODBC.").arg(path));
    QFile file;
    // The mode is checked on the file actually opened, so it cannot be swapped between check and read.
    struct stat info {};
    const bool statOk = ::fstat(fd, &info) == 0;
    // Modes 0600 and 0400 pass; 0640 does not, because any permission bit for the group or for
    // others is enough to refuse the file.
    if (!statOk || !S_ISREG(info.st_mode) || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        refuse(
            QStringLiteral("O arquivo \"%1\" com a senha da conexão ODBC não pode ser usado: ele deve ser um "
                           "arquivo comum que somente o seu dono pode ler (chmod 600).")
                .arg(path));
    }
    // On success the QFile takes over the descriptor and closes it on every way out, including the
    // exceptions below; on failure it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(
            QStringLiteral("Não foi possível ler o arquivo \"%1\" com a senha da conexão ODBC.").arg(path));
    }
    // One byte more than the limit is asked for, so that 1025 bytes read means the file is too
    // big, while exactly 1024 are still accepted.
    const QByteArray content = file.read(kMaxFileSize + 1);
    if (content.size() > kMaxFileSize)
        refuse(QStringLiteral("O arquivo \"%1\" é grande demais para conter a senha da conexão ODBC.")
                   .arg(path));
    // One line: the line break an editor leaves at its end is not part of the password.
    QByteArray line = content;
    // Only line breaks at the end go: "abc\r\n" gives "abc", while trailing spaces stay part of
    // the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

QString OdbcPassword::fromEnvironment(const QProcessEnvironment& environment) {
    const QString variable = QString::fromLatin1(kVariable);
    const QString fileVariable = QString::fromLatin1(kFileVariable);
    // Presence counts here, not content: a variable that is set but empty still conflicts with the
    // other one.
    if (environment.contains(variable) && environment.contains(fileVariable))
        // Two sources that may disagree: refusing is better than guessing which one the deployment meant.
        refuse(QStringLiteral("A senha da conexão ODBC está configurada duas vezes: defina somente %1 ou "
                              "somente %2.")
                   .arg(variable, fileVariable));
    if (environment.contains(variable))
        return environment.value(variable);
    if (environment.contains(fileVariable)) {
        const QString path = environment.value(fileVariable);
        if (path.isEmpty())
            refuse(QStringLiteral("A variável de ambiente %1 está vazia: informe o arquivo com a senha da "
                                  "conexão ODBC.")
                       .arg(fileVariable));
        return readOwnerOnlyFile(path);
    }
    return {};
}

QString OdbcPassword::addTo(const QString& connectionString, const QString& password) {
    if (password.isEmpty())
        return connectionString;
    QString text = connectionString.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    QString braced = password;
    // Inside braces a closing brace is written twice, so the password "a}b;c" is sent as
    // PWD={a}}b;c}.
    braced.replace(QLatin1Char('}'), QLatin1String("}}"));
    return text + QStringLiteral("PWD={") + braced + QLatin1Char('}');
}

bool OdbcPassword::carriedBy(const QString& connectionString) {
    for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The key is what stands before the first '=', trimmed, so "pwd = x" is recognised as
        // well.
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
            key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
