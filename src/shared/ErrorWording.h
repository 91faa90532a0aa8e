#pragma once

#include <QString>

namespace shared {

// How the database words an error for the clerk: the server's function velda.pkg_erro.mensagem_erro turns the
// raw text of an error (often the engine's English) into the text the user reads.
class ErrorWording {
public:
    // The database's wording of `raw`, as the error dialog shows it (a null answer reads as an empty text);
    // a MariaDB server's own errors that the database passes on unchanged are worded by ServerErrorWording,
    // and a lost connection is worded without asking the server. Raises the database's error when the
    // wording cannot be read.
    static QString of(const QString& raw);
    // For a report of one line, such as the progress log: the wording, followed by the raw text when the two
    // differ, so the technical text is not lost. The raw text alone when the database cannot word it: the
    // failure being reported may well be why, and it must still be reported.
    static QString withTechnicalText(const QString& raw);
};

} // namespace shared
