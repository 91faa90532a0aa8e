/*
 * Turns the argument list into a HostOptions value, or into an error text in Portuguese and no
 * value. parse() looks for a command word in the opening position, which decides the options the
 * loop after it accepts; the loop consumes the arguments one by one, and the checks that need the
 * whole line, such as a missing file or a reversed period, run last. Each refusal writes `error`
 * before returning std::nullopt, so the caller must pass a valid pointer. usage() holds the help
 * text, which repeats defaults set elsewhere.
 */
#include "HostOptions.h"

#include "platform/db/OdbcPassword.h"

std::optional<HostOptions> HostOptions::parse(const QStringList& arguments, QString* error) {
    HostOptions options;
    int first = 0;
    const QString name = arguments.value(0);
    const struct {
        const char* name;
        Command command;
    } commands[] = {{"import", Command::Import},
                    {"watch", Command::Watch},
                    {"process", Command::Process},
                    {"undo", Command::Undo},
                    {"consumption", Command::Consumption}};
    // A command counts only as the first argument: in `--company 2 import a.txt` the word `import`
    // reaches the loop with `batch` false and is refused as unknown. Without a command `first`
    // stays 0, so the opening argument is parsed as an option too.
    for (const auto& c : commands)
        if (name == QLatin1String(c.name)) {
            options.command = c.command;
            options.batch = true;
            options.watch = c.command == Command::Watch;
            first = 1;
        }
    // These groups gate the branches below: an option of another command falls through to the
    // unknown-option error, so `process 12 --interval 5` is refused rather than ignored.
    const bool byKey = options.command == Command::Process || options.command == Command::Undo;
    const bool loads = options.command == Command::Import || options.watch;
    const bool period = options.command == Command::Consumption;
    // A day as dd/mm/aaaa; an error text naming the option otherwise.
    const auto day = [&](const QString& text, const QString& option, QDate* out) {
        *out = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        // The date is invalid both for text in another layout and for a day that does not exist,
        // such as 31/02.
        if (!out->isValid()) {
            *error = QStringLiteral("Data inválida em %1: %2 (dd/mm/aaaa)").arg(option, text);
            return false;
        }
        return true;
    };
    // Whole seconds within [1, 86400]; an error text naming `what` otherwise.
    const auto seconds = [&](const QString& text, const QString& what, int* out) {
        bool ok = false;
        *out = text.toInt(&ok);
        // `ok` is false when the text is no whole number. 1 and 86400 pass; 0, 86401 and `5s` are
        // refused.
        if (!ok || *out < 1 || *out > 86400) {
            *error = QStringLiteral("%1 inválido: %2 (segundos, de 1 a 86400)").arg(what, text);
            return false;
        }
        return true;
    };
    for (int i = first; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Moves `i` onto the option's value, so the loop's own ++i then steps past it; `a` still
        // refers to the option. The next argument is taken whatever it looks like: only the end of
        // the list counts as a missing value.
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
            // value() must run first: it fills `text`, and when it fails the || skips the range
            // check and keeps its message in `error`.
            if (!value(&text) || !seconds(text, QStringLiteral("Tempo limite"), &options.timeoutSeconds))
                return std::nullopt;
        } else if (options.watch && a == QLatin1String("--interval")) {
            if (!value(&text) || !seconds(text, QStringLiteral("Intervalo"), &options.intervalSeconds))
                return std::nullopt;
        } else if (period && (a == QLatin1String("--from") || a == QLatin1String("--to"))) {
            if (!value(&text) || !day(text, a, a == QLatin1String("--from") ? &options.from : &options.to))
                return std::nullopt;
        } else if (loads && a == QLatin1String("--process")) {
            options.process = true;
        } else if (options.batch && a == QLatin1String("--json")) {
            options.json = true;
        } else if (options.watch && !a.startsWith(QLatin1String("--"))) {
            // A second folder is refused rather than replacing the first. This branch and the one
            // for keys must stay ahead of the general batch branch, which would otherwise collect
            // the folder or the keys into importFiles.
            if (!options.watchFolder.isEmpty()) {
                *error = QStringLiteral("Informe uma só pasta para vigiar.");
                return std::nullopt;
            }
            options.watchFolder = a;
        } else if (byKey && !a.startsWith(QLatin1String("--"))) {
            bool ok = false;
            const qlonglong key = a.toLongLong(&ok);
            if (!ok || key < 1) {
                *error = QStringLiteral("Chave de importação inválida: %1 (um número inteiro maior que zero)")
                             .arg(a);
                return std::nullopt;
            }
            // Keys keep the order given, repeats included. `12` gets here; `0`, `-3` and `12a` do
            // not.
            options.importKeys << key;
        } else if (options.batch && !a.startsWith(QLatin1String("--"))) {
            options.importFiles << a;
        } else {
            *error = QStringLiteral("Opção desconhecida: %1").arg(a);
            return std::nullopt;
        }
    }
    // Tested with or without a command, and before the checks on what a command needs, so a
    // password in the arguments is reported even when a file or key is missing too.
    if (OdbcPassword::carriedBy(options.odbc)) {
        // Every user of the machine can read a process's arguments.
        *error =
            QStringLiteral("A senha não pode ir na linha de comando: defina %1 ou %2 (arquivo que somente o "
                           "seu dono pode ler), ou guarde-a no odbc.ini do DSN.")
                .arg(QLatin1String(OdbcPassword::kVariable), QLatin1String(OdbcPassword::kFileVariable));
        return std::nullopt;
    }
    // Required arguments can only be checked after the loop, because they may follow options:
    // `watch --json PASTA` is valid.
    if (options.watch && options.watchFolder.isEmpty()) {
        *error = QStringLiteral("Informe a pasta a vigiar.");
        return std::nullopt;
    }
    if (options.command == Command::Import && options.importFiles.isEmpty()) {
        *error = QStringLiteral("Informe ao menos um arquivo de abastecimento para importar.");
        return std::nullopt;
    }
    if (byKey && options.importKeys.isEmpty()) {
        *error = QStringLiteral("Informe ao menos uma chave de importação.");
        return std::nullopt;
    }
    if (period) {
        // `to` is settled first because the default of `from` is counted back from it.
        if (!options.to.isValid())
            options.to = QDate::currentDate();
        // Both ends belong to the period, so going 29 days back makes 30 days: with `to` on 30
        // June, `from` becomes 1 June.
        if (!options.from.isValid())
            options.from = options.to.addDays(-29);
        // A period of one day, with both ends equal, passes. With --from alone, a day later than
        // today is refused here, since `to` has become today.
        if (options.from > options.to) {
            *error = QStringLiteral("O período termina antes de começar: %1 a %2.")
                         .arg(options.from.toString(QStringLiteral("dd/MM/yyyy")),
                              options.to.toString(QStringLiteral("dd/MM/yyyy")));
            return std::nullopt;
        }
    }
    return options;
}

// Adjacent literals are joined into one text, so a piece without a line break at its end runs on
// into the next. The defaults quoted (60 seconds, 5 seconds, 30 days) are written out by hand and
// must change together with HostOptions and parse().
QString HostOptions::usage() {
    return QStringLiteral(
        "uso: epta-host [--db ARQUIVO] [--company N] [--user NOME] [--language N] [--modeless] [--headless]\n"
        "               [--plugin libepta.so] [--odbc \"CONEXÃO\"]\n"
        "       epta-host import ARQUIVO... [CONEXÃO E SESSÃO] [--process]\n"
        "       epta-host watch PASTA [CONEXÃO E SESSÃO] [--process] [--interval S]\n"
        "       epta-host process CHAVE... [CONEXÃO E SESSÃO]\n"
        "       epta-host undo CHAVE... [CONEXÃO E SESSÃO]\n"
        "       epta-host consumption [CONEXÃO E SESSÃO] [--from dd/mm/aaaa] [--to dd/mm/aaaa]\n"
        "  CONEXÃO E SESSÃO: [--db ARQUIVO | --odbc \"CONEXÃO\"] [--company N] [--user NOME] [--timeout S] "
        "[--json]\n"
        "  --odbc      conecta pelo unixODBC (ex.: \"DSN=ERP;UID=VELDA\") em vez do arquivo de --db; a "
        "senha\n"
        "              vem de EPTA_ODBC_PASSWORD ou EPTA_ODBC_PASSWORD_FILE, nunca da linha de comando\n"
        "  --headless  sem tela: abre a integração fora da tela, mostra o que ela exibe e encerra\n"
        "  import, watch, process, undo e consumption trabalham sem tela: não carregam o plug-in nem abrem\n"
        "              janela alguma\n"
        "  import      cria uma importação por arquivo, carrega-o e, com --process, processa-a;\n"
        "              sai com 0 só quando todos os arquivos passaram (e foram processados, com --process)\n"
        "  process     processa cada importação, como o botão \"&Processar\" da tela: só uma importação na\n"
        "              situação Importado (I); sai com 0 só quando todas terminaram processadas (R)\n"
        "  undo        desfaz o processamento de cada importação, como o botão \"&Desfazer\": só uma\n"
        "              importação na situação Processado (R); sai com 0 só quando todas terminaram "
        "canceladas "
        "(C)\n"
        "  consumption o consumo de cada placa e material da empresa no período (padrão: os 30 dias até\n"
        "              hoje), o pior primeiro, como a aba \"Consumo\" da tela; com --json, um objeto só\n"
        "  --timeout   segundos sem progresso (à espera de uma trava do banco de dados, por exemplo) após "
        "os\n"
        "              quais um arquivo ou uma importação é dado como falho (padrão 60)\n"
        "  --json      um objeto JSON por arquivo ou importação na saída padrão; o registro legível vai para "
        "a\n"
        "              saída de erro\n"
        "  watch       importa cada arquivo .txt que aparece na PASTA assim que ele para de crescer e o "
        "move\n"
        "              para PASTA/importados/ ou PASTA/com-erros/; nunca importa o mesmo arquivo duas "
        "vezes;\n"
        "              termina com SIGTERM ou SIGINT entre um arquivo e outro\n"
        "  --interval  segundos entre duas olhadas na pasta (padrão 5); um arquivo é tomado quando seu\n"
        "              tamanho e sua data não mudaram de uma olhada para a seguinte");
}
