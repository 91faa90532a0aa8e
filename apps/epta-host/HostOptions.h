#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of epta-host.
struct HostOptions {
    QString database = QStringLiteral("var/demo.db");
    int company = 1;
    QString user = QStringLiteral("VELDA");
    QString language = QStringLiteral("1");
    bool modeless = false;
    bool headless = false;
    QString plugin; // empty: libepta.so beside the program
    // ODBC connection string: the database is reached through unixODBC instead of the file of --db. It never
    // holds the password (see OdbcPassword).
    QString odbc;
    // A command: the work is done on the import service, without the plug-in and without a display (`batch`).
    enum class Command {
        Screens, // none: the plug-in's screens
        Import,  // `import FILE... [--process]`: loads each file into a new import
        Watch,   // `watch FOLDER`: imports each supply file that appears in the folder once it stops growing
        Process, // `process KEY...`: processes each import
        Undo,    // `undo KEY...`: undoes each import's processing
        Consumption // `consumption [--from D] [--to D]`: the consumption per plate and material of a period
    };
    Command command = Command::Screens;
    bool batch = false; // any command
    bool watch = false; // Command::Watch
    QStringList importFiles;
    bool process = false; // --process of import and watch
    QList<qlonglong> importKeys;
    // A file or import that makes no progress for this many seconds is ended as failed.
    int timeoutSeconds = 60;
    // One JSON object per file or import on standard output; the human log goes to standard error then.
    bool json = false;
    QString watchFolder;
    // The period of Command::Consumption, whole days: by default the 30 days up to today.
    QDate from;
    QDate to;
    int intervalSeconds = 5;

    // Parses the arguments after the program name; an error text when they are not understood.
    static std::optional<HostOptions> parse(const QStringList& arguments, QString* error);
    static QString usage();
};
