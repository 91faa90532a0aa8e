#pragma once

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
    // Batch mode: `epta-host import FILE... [--process]` loads each file without a display.
    QStringList importFiles;
    bool batch = false;
    bool process = false;
    // A file that makes no progress for this many seconds is ended as failed.
    int timeoutSeconds = 60;

    // Parses the arguments after the program name; an error text when they are not understood.
    static std::optional<HostOptions> parse(const QStringList& arguments, QString* error);
    static QString usage();
};
