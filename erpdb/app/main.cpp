// erpdb: creates, shows and feeds the embedded ERP database.
//
//   erpdb create FILE [--data demo|empty]
//   erpdb create --odbc "CONNECTION STRING" [--data demo|empty] [--replace]
//   erpdb show FILE
//   erpdb show --odbc "CONNECTION STRING"
//   erpdb generate FILE --lines N [--company C] [--seed S] [--losing PLATE] [--force]

#include "erpdb/ErpDb.h"
#include "erpdb/ServerDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/OdbcPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTextStream>

namespace {

// One buffered stream, made on first use and shared by the commands; main flushes it before it
// reports an error and before it returns.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Answers the exit code along with printing the text, so main can return it directly: 2 stands for
// a refused command line, 1 for work that failed.
int usage() {
    err()
        << "Uso:\n"
           "  erpdb create ARQUIVO [--data demo|empty]   cria o banco de dados (demo por padrão)\n"
           "  erpdb create --odbc \"CONEXÃO\" [--data demo|empty] [--replace]\n"
           "                                              instala o banco de dados num servidor pela\n"
           "                                              conexão ODBC (senha em EPTA_ODBC_PASSWORD ou\n"
           "                                              EPTA_ODBC_PASSWORD_FILE); --replace substitui\n"
           "                                              o que o servidor já tiver; --schema-prefix P\n"
           "                                              instala uma segunda cópia (esquemas P + VELDA...)\n"
           "  erpdb show ARQUIVO                          mostra o que o banco de dados contém\n"
           "  erpdb show --odbc \"CONEXÃO\"                o mesmo, num servidor\n"
           "  erpdb generate ARQUIVO --lines N [--company C] [--seed S] [--losing PLACA] [--force]\n"
           "                                              gera um arquivo de abastecimentos EPTA válido\n"
           "                                              para os dados de demonstração; um arquivo que\n"
           "                                              já existe só é substituído com --force\n";
    err().flush();
    return 2;
}

// Options that stand alone, without a value.
bool isFlag(const QString& option) {
    // A new option without a value has to be listed here, or readOptions takes the argument after
    // it as its value.
    return option == QLatin1String("--force") || option == QLatin1String("--replace");
}

// Options after the file: "--name value" pairs, and flags, which are kept with an empty value.
bool readOptions(const QStringList& args, qsizetype from, QMap<QString, QString>& options) {
    // Names are stored without their dashes: `--data demo --replace` becomes data = demo, and
    // replace with an empty value. A name given twice keeps its last value.
    for (qsizetype i = from; i < args.size(); ++i) {
        // Flags are tested first because the check below refuses a last argument with nothing
        // after it, which is where a flag may well stand.
        if (isFlag(args[i])) {
            options.insert(args[i].mid(2), QString());
            continue;
        }
        // The value itself is not examined: `--lines --force` stores "--force" as the number of
        // lines, and generate refuses it when the conversion fails.
        if (!args[i].startsWith(QLatin1String("--")) || i + 1 >= args.size())
            return false;
        options.insert(args[i].mid(2), args[i + 1]);
        ++i;
    }
    return true;
}

// The connection string with the password the environment holds, as epta-host --odbc takes it.
QString withPassword(const QString& connectionString) {
    // main catches only erpdb::Error, so a std::runtime_error from the password code is turned
    // into one here; otherwise it would leave main uncaught and terminate the program.
    try {
        return OdbcPassword::addTo(connectionString,
                                   OdbcPassword::fromEnvironment(QProcessEnvironment::systemEnvironment()));
    } catch (const std::runtime_error& error) {
        throw erpdb::Error(QString::fromStdString(error.what()));
    }
}

// The data set and --force are checked before the server is contacted, so a command refused for
// them changes nothing there.
int createOnServer(const QMap<QString, QString>& options) {
    const QString data = options.value(QStringLiteral("data"), QStringLiteral("demo"));
    if (data != QLatin1String("demo") && data != QLatin1String("empty")) {
        err() << "Conjunto de dados desconhecido: " << data << " (use demo ou empty).\n";
        return 2;
    }
    if (options.contains(QStringLiteral("force"))) {
        err() << "A opção --force só vale para generate; no servidor, use --replace.\n";
        return 2;
    }
    // No database file exists to put the samples beside, so the current folder is passed for them;
    // the demo set lands in its "epta" subfolder. Testing for demo alone is enough because other
    // names were refused above.
    erpdb::createServerDatabase(withPassword(options.value(QStringLiteral("odbc"))),
                                data == QLatin1String("demo") ? erpdb::DataSet::Demo : erpdb::DataSet::Empty,
                                QDir::currentPath(), options.contains(QStringLiteral("replace")),
                                options.value(QStringLiteral("schema-prefix")));
    out() << "Banco de dados do ERP instalado no servidor (dados: " << data << ")\n";
    if (data == QLatin1String("demo"))
        out() << "Arquivos de exemplo EPTA em: " << QDir::current().filePath(QStringLiteral("epta")) << "\n";
    return 0;
}

int create(const QString& file, const QMap<QString, QString>& options) {
    // Decided first because --replace, refused below for files, is valid on a server.
    if (options.contains(QStringLiteral("odbc")))
        return createOnServer(options);
    if (options.contains(QStringLiteral("replace"))) {
        err() << "A opção --replace só vale com --odbc; create nunca substitui um arquivo.\n";
        return 2;
    }
    if (options.contains(QStringLiteral("force"))) {
        err() << "A opção --force só vale para generate; create nunca substitui um banco de dados.\n";
        return 2;
    }
    const QString data = options.value(QStringLiteral("data"), QStringLiteral("demo"));
    if (data != QLatin1String("demo") && data != QLatin1String("empty")) {
        err() << "Conjunto de dados desconhecido: " << data << " (use demo ou empty).\n";
        return 2;
    }
    // An existing file makes this throw erpdb::Error, which main reports with exit code 1, so the
    // messages below appear only after a successful creation.
    erpdb::createDatabase(file, data == QLatin1String("demo") ? erpdb::DataSet::Demo : erpdb::DataSet::Empty);
    out() << "Banco de dados criado: " << QFileInfo(file).absoluteFilePath() << " (dados: " << data << ")\n";
    // The samples go beside the database, not into the current folder: for /tmp/a/demo.db the path
    // shown is /tmp/a/epta.
    if (data == QLatin1String("demo"))
        out() << "Arquivos de exemplo EPTA em: "
              << QFileInfo(file).absoluteDir().filePath(QStringLiteral("epta")) << "\n";
    return 0;
}

// main calls this only with --odbc and perhaps --schema-prefix among the options, so no others
// need refusing here.
int showServer(const QMap<QString, QString>& options) {
    out() << erpdb::describeServerDatabase(withPassword(options.value(QStringLiteral("odbc"))),
                                           options.value(QStringLiteral("schema-prefix")));
    return 0;
}

int show(const QString& file) {
    // The connection owns its handle and closes it on return. A missing file is refused with an
    // erpdb::Error rather than created empty.
    erpdb::Connection connection = erpdb::openDatabase(file);
    out() << "Banco de dados: " << QFileInfo(file).absoluteFilePath() << "\n\n";
    out() << erpdb::describeDatabase(connection.handle());
    return 0;
}

int generate(const QString& file, const QMap<QString, QString>& options) {
    bool ok = false;
    // Without --lines the text is empty and the conversion fails, so a missing option gets the
    // same message as `abc`. Zero is accepted.
    const int lines = options.value(QStringLiteral("lines")).toInt(&ok);
    if (!ok || lines < 0) {
        err() << "Informe o número de linhas com --lines N (N >= 0).\n";
        return 2;
    }
    // A supply line keeps the company in three columns (52-54), hence the top of 999: 1000 would
    // need a fourth. toInt sets `ok` anew, so one variable serves the three conversions.
    const int company = options.value(QStringLiteral("company"), QStringLiteral("1")).toInt(&ok);
    if (!ok || company < 0 || company > 999) {
        err() << "Código de empresa inválido: " << options.value(QStringLiteral("company")) << "\n";
        return 2;
    }
    // The unsigned conversion also refuses `-1`. As the default is fixed, repeating a command
    // without --seed gives the same content.
    const uint seed = options.value(QStringLiteral("seed"), QStringLiteral("1")).toUInt(&ok);
    if (!ok) {
        err() << "Semente inválida: " << options.value(QStringLiteral("seed")) << "\n";
        return 2;
    }
    // As create does, a file already there is left alone: it may be a database or a file EPTA wrote.
    if (QFileInfo::exists(file) && !options.contains(QStringLiteral("force"))) {
        err() << "O arquivo " << file
              << " já existe; o arquivo não foi gerado (use --force para substituí-lo).\n";
        return 1;
    }
    QFile output(file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        err() << "Não foi possível gravar o arquivo " << file << ": " << output.errorString() << "\n";
        return 1;
    }
    const QString losing = options.value(QStringLiteral("losing"));
    if (!losing.isEmpty()) {
        bool known = false;
        for (const QString& plate : erpdb::demoPlates())
            known = known || plate == losing;
        if (!known) {
            err() << "Placa desconhecida em --losing: " << losing
                  << " (use uma placa de demonstração: " << erpdb::demoPlates().join(QStringLiteral(", "))
                  << ")\n";
            return 2;
        }
    }
    const QByteArray content = erpdb::generateSupplyFile(lines, company, seed, losing);
    if (output.write(content) != content.size()) {
        err() << "Falha ao gravar o arquivo " << file << ": " << output.errorString() << "\n";
        return 1;
    }
    out() << "Arquivo gerado: " << file << " (" << lines << " linha(s), empresa " << company << ")\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The least that makes sense is the program's name, a command, and a file or --odbc.
    if (args.size() < 3)
        return usage();
    const QString command = args[1];
    // A server is named by --odbc in place of the file.
    const bool server = args[2] == QLatin1String("--odbc");
    const QString file = server ? QString() : args[2];
    QMap<QString, QString> options;
    // For a server, reading starts at --odbc itself, so the connection string is stored as the
    // value of "odbc"; for a file it starts after the file's name.
    if (!readOptions(args, server ? 2 : 3, options))
        return usage();
    int result = 2;
    try {
        // With a server, "odbc" is already among the options, so show accepts a count of 1, or 2
        // when --schema-prefix is given; an extra option such as --data leads to usage(). Show on
        // a file takes no options, and generate cannot write to a server.
        if (command == QLatin1String("create"))
            result = create(file, options);
        else if (command == QLatin1String("show") && server &&
                 options.size() == 1 + (options.contains(QStringLiteral("schema-prefix")) ? 1 : 0))
            result = showServer(options);
        else if (command == QLatin1String("show") && options.isEmpty())
            result = show(file);
        else if (command == QLatin1String("generate") && !server)
            result = generate(file, options);
        else
            result = usage();
    } catch (const erpdb::Error& error) {
        // What the command had already printed goes out first, so the error follows it where both
        // streams share a terminal.
        out().flush();
        err() << "Erro: " << error.message() << "\n";
        result = 1;
    }
    out().flush();
    err().flush();
    return result;
}
