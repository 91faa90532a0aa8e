#include "HostOptions.h"

#include "OdbcPassword.h"

std::optional<HostOptions> HostOptions::parse(const QStringList& arguments, QString* error) {
    HostOptions options;
    int first = 0;
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("import")) {
        options.batch = true;
        options.headless = true;
        first = 1;
    }
    for (int i = first; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        auto value = [&](QString* out) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("Falta o valor da opção %1.").arg(a);
                return false;
            }
            *out = arguments[++i];
            return true;
        };
        QString text;
        if (a == QLatin1String("--db")) {
            if (!value(&options.database))
                return std::nullopt;
        } else if (a == QLatin1String("--company")) {
            if (!value(&text))
                return std::nullopt;
            bool ok = false;
            options.company = text.toInt(&ok);
            if (!ok) {
                *error = QStringLiteral("Empresa inválida: %1").arg(text);
                return std::nullopt;
            }
        } else if (a == QLatin1String("--user")) {
            if (!value(&options.user))
                return std::nullopt;
        } else if (a == QLatin1String("--language")) {
            if (!value(&options.language))
                return std::nullopt;
        } else if (a == QLatin1String("--odbc")) {
            if (!value(&options.odbc))
                return std::nullopt;
        } else if (a == QLatin1String("--plugin")) {
            if (!value(&options.plugin))
                return std::nullopt;
        } else if (a == QLatin1String("--modeless")) {
            options.modeless = true;
        } else if (a == QLatin1String("--headless")) {
            options.headless = true;
        } else if (options.batch && a == QLatin1String("--timeout")) {
            if (!value(&text))
                return std::nullopt;
            bool ok = false;
            options.timeoutSeconds = text.toInt(&ok);
            if (!ok || options.timeoutSeconds < 1 || options.timeoutSeconds > 86400) {
                *error = QStringLiteral("Tempo limite inválido: %1 (segundos, de 1 a 86400)").arg(text);
                return std::nullopt;
            }
        } else if (options.batch && a == QLatin1String("--process")) {
            options.process = true;
        } else if (options.batch && !a.startsWith(QLatin1String("--"))) {
            options.importFiles << a;
        } else {
            *error = QStringLiteral("Opção desconhecida: %1").arg(a);
            return std::nullopt;
        }
    }
    if (OdbcPassword::carriedBy(options.odbc)) {
        // Every user of the machine can read a process's arguments.
        *error =
            QStringLiteral("A senha não pode ir na linha de comando: defina %1 ou %2 (arquivo que somente o "
                           "seu dono pode ler), ou guarde-a no odbc.ini do DSN.")
                .arg(QLatin1String(OdbcPassword::kVariable), QLatin1String(OdbcPassword::kFileVariable));
        return std::nullopt;
    }
    if (options.batch && options.importFiles.isEmpty()) {
        *error = QStringLiteral("Informe ao menos um arquivo de abastecimento para importar.");
        return std::nullopt;
    }
    return options;
}

QString HostOptions::usage() {
    return QStringLiteral(
        "uso: epta-host [--db ARQUIVO] [--company N] [--user NOME] [--language N] [--modeless] [--headless]\n"
        "               [--plugin libepta.so] [--odbc \"CONEXÃO\"]\n"
        "       epta-host import ARQUIVO... [--db ARQUIVO | --odbc \"CONEXÃO\"] [--company N] [--process] "
        "[--timeout S]\n"
        "  --odbc      conecta pelo unixODBC (ex.: \"DSN=ERP;UID=VELDA\") em vez do arquivo de --db; a "
        "senha\n"
        "              vem de EPTA_ODBC_PASSWORD ou EPTA_ODBC_PASSWORD_FILE, nunca da linha de comando\n"
        "  --headless  sem tela: abre a integração fora da tela, mostra o que ela exibe e encerra\n"
        "  import      sem tela: cria uma importação por arquivo, carrega-o e, com --process, processa-a;\n"
        "              sai com 0 só quando todos os arquivos passaram (e foram processados, com --process)\n"
        "  --timeout   segundos sem progresso após os quais um arquivo é dado como falho (padrão 60)");
}
