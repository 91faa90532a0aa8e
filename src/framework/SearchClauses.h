#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {
class SqlLines;
}

namespace framework {

// How the search dialogs list their rows: the list alone, or the list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The statement work the search dialogs share: the frame around the caller's statement with its two marker
// lines, the WHERE line a search puts between them, the ORDER BY line of a title click, and the clause
// rewriting of the oldest dialog.
class SearchClauses {
public:
    // How the letter case of the typed text and of the column is treated.
    enum class CaseMode { Upper, Lower, Identical };

    static const QString whereMarker;   // "/* Clausula WHERE */"
    static const QString orderByMarker; // "/* Clausula ORDER BY */"
    // The bound parameter that carries the typed value of a search.
    static const QString valueParam;

    // The lines of the framed statement: "SELECT * FROM (", the caller's statement as one line, ")", the two
    // markers and, when `orderField` is not blank, the ORDER BY line on that column.
    static QStringList framedStatement(const QString& sql, const QString& orderField = {});

    // `name` as a quoted identifier: in double quotes, a double quote inside it doubled.
    static QString quotedName(const QString& name);

    // The library's own case change: only the letters a to z (A to Z); accented letters stay as they are.
    static QString asciiUpper(const QString& text);
    static QString asciiLower(const QString& text);

    // Whether a column is the row identifier the lists never show.
    static bool isRowId(const QString& fieldName);

    // A search condition: the text after "WHERE " and the value to bind to `valueParam`.
    struct Condition {
        QString predicateText; // e.g. UPPER("Descrição") LIKE :VALOR_PESQUISA
        QString value;         // e.g. %OLEO%
    };
    // Builds the condition on `column` with the operator caption `operatorText` ("Contendo", "Iniciado",
    // "Finalizado", "=", "<", "<=", ">", ">=", "<>") and the typed text. The value is always bound, never
    // written into the statement. Raises a DataSetError on an unknown operator.
    static Condition condition(const QString& column, const QString& operatorText, CaseMode caseMode,
                               const QString& typedText);

    // Replaces the condition of a framed statement: drops the lines of the previous search between the two
    // markers and puts the WHERE marker and "WHERE " + `predicateText` in their place. Raises a DataSetError
    // when the statement has no WHERE marker.
    static void applyWhere(platform::db::SqlLines& sql, const QString& predicateText);

    // Sorts a framed statement by `fieldName`, ascending: everything from the last ORDER BY marker to the
    // end is replaced by the marker and the ORDER BY line. The condition stays.
    static void applyOrderBy(platform::db::SqlLines& sql, const QString& fieldName);

    // The oldest dialog's title click: the statement text split at its first "where" and first "order by"
    // (any letter case) and put together again with the condition kept and an ORDER BY on `fieldName` whose
    // direction flips when the same column was already sorted ascending.
    static QString reorderedStatement(const QString& text, const QString& fieldName);
};

} // namespace framework
