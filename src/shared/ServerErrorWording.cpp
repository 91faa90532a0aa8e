#include "ServerErrorWording.h"

#include <QRegularExpression>

namespace shared {

namespace {

// The texts of the embedded database's wording for the same faults (erpdb's ErrorWording).
const char* const kReference =
    "Operação não permitida: o registro faz referência a um cadastro que não existe, "
    "ou possui registros dependentes e não pode ser excluído.";
const char* const kBusy =
    "O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente "
    "novamente.";

QString firstCapture(const QString& raw, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(raw);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

bool ServerErrorWording::isConnectionLost(const QString& raw) {
    // 2006 and 2013 of the client library; "Communication link failure" (SQLSTATE 08S01) and "Connection not
    // open" (08003) are the driver's texts for the statements that follow on a connection already lost.
    static const QRegularExpression lost(QStringLiteral("Lost connection to (MySQL |MariaDB )?server|"
                                                        "(MySQL |MariaDB )?server has gone away|"
                                                        "Communication link failure|^Connection not open"),
                                         QRegularExpression::CaseInsensitiveOption);
    return lost.match(raw).hasMatch();
}

std::optional<QString> ServerErrorWording::wordRefusedConnection(const QString& raw) {
    // 1045: Access denied for user 'VELDA'@'host' (using password: YES).
    static const QRegularExpression login(
        QStringLiteral("Access denied for user '([^']*)'@'[^']*' \\(using password"));
    if (const QString user = firstCapture(raw, login); !user.isEmpty())
        return QStringLiteral("O servidor recusou o usuário ou a senha da conexão. Confira o usuário %1 e a "
                              "senha (EPTA_ODBC_PASSWORD ou EPTA_ODBC_PASSWORD_FILE).")
            .arg(user);
    // 1049: Unknown database 'name'; 1044: Access denied for user ... to database 'name', which is what a
    // login without rights on every database is told of one that does not exist.
    static const QRegularExpression database(
        QStringLiteral("(?:Unknown database|Access denied for user '[^']*'@'[^']*' to database) '([^']*)'"));
    if (const QString name = firstCapture(raw, database); !name.isEmpty())
        return QStringLiteral(
                   "O banco de dados %1 não existe no servidor ou o usuário da conexão não tem acesso "
                   "a ele. Confira o banco de dados (Database) da conexão.")
            .arg(name);
    // 2002 and 2003: nothing listens at the address (a server stopped, a wrong port or socket).
    static const QRegularExpression nowhere(QStringLiteral(
        "Can't connect to (?:MySQL |MariaDB )?(?:local )?server (?:on|through socket) '([^']*)'"));
    if (const QString address = firstCapture(raw, nowhere); !address.isEmpty())
        return QStringLiteral(
                   "O servidor do banco de dados não respondeu em %1. Confira se ele está em execução "
                   "e o endereço e a porta (Server, Port) da conexão.")
            .arg(address);
    return std::nullopt;
}

std::optional<QString> ServerErrorWording::word(const QString& raw) {
    // 1062: Duplicate entry 'value' for key 'name'.
    static const QRegularExpression duplicate(QStringLiteral("Duplicate entry '.*' for key '([^']+)'"),
                                              QRegularExpression::DotMatchesEverythingOption);
    if (const QString key = firstCapture(raw, duplicate); !key.isEmpty())
        return QStringLiteral(
                   "Registro duplicado: já existe um registro com o mesmo valor em %1. Informe outro "
                   "valor.")
            .arg(key == QLatin1String("PRIMARY") ? QStringLiteral("chave primária") : key);

    // 1451 and 1452: a parent row in use, a child row without its parent.
    if (raw.contains(QLatin1String("a foreign key constraint fails")))
        return QString::fromUtf8(kReference);

    // 1406: Data too long for column 'name' at row n.
    static const QRegularExpression tooLong(QStringLiteral("Data too long for column '([^']+)'"));
    if (const QString column = firstCapture(raw, tooLong); !column.isEmpty())
        return QStringLiteral("Valor muito grande para a coluna %1.").arg(column);

    // 1048: Column 'name' cannot be null; 1364: Field 'name' doesn't have a default value (left out of an
    // INSERT).
    static const QRegularExpression required(
        QStringLiteral("(?:Column '([^']+)' cannot be null|Field '([^']+)' doesn't have a default value)"));
    if (const QRegularExpressionMatch match = required.match(raw); match.hasMatch())
        return QStringLiteral("O campo %1 é obrigatório e não foi informado.")
            .arg(match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));

    // 1205 and 1213: another clerk's transaction holds the rows; the embedded database says it is busy.
    if (raw.contains(QLatin1String("Lock wait timeout exceeded")) ||
        raw.contains(QLatin1String("Deadlock found when trying to get lock")))
        return QString::fromUtf8(kBusy);

    if (isConnectionLost(raw))
        return QStringLiteral(
            "A conexão com o servidor do banco de dados foi perdida: o servidor parou ou a rede "
            "falhou. O que não tinha sido gravado foi desfeito no servidor. Verifique o "
            "servidor e repita a operação.");
    return std::nullopt;
}

} // namespace shared
