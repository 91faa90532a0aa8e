#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace epta {

// Reads an EPTA supply file: one supply per line in fixed columns, 202 characters. Positions count from 1;
// a field past a short line's end is empty (or shorter), and characters after position 202 are ignored.
class SupplyFileReader {
public:
    // The characters of a line that are read; any after them are ignored.
    static constexpr int kLineWidth = 202;

    struct Content {
        QStringList lines;  // after trimming the whole text; blank lines in the middle stay
        QString storedText; // the trimmed text, each line ended by CR LF: the import's stored copy
    };

    // Raises a GeneralError with a Portuguese message (the system's text kept as technical text) when the
    // file cannot be read, or holds a line far longer than the layout. The content is held whole: a caller
    // that must not hold a file of any size reads it with SupplyFileShape and SupplyFileStream instead.
    static Content read(const QString& path, const QByteArray& codePage);
    // A byte-order mark selects UTF-8 or UTF-16 (LE or BE); otherwise the bytes are in `codePage`.
    static Content decode(const QByteArray& bytes, const QByteArray& codePage);
    // Opens `path` for reading; raises the GeneralError of `read` when it cannot.
    static void open(QFile& file, const QString& path);
    // Every line of `device`, from where it stands, which must allow going back (it is read twice: see
    // SupplyFileShape and SupplyFileStream); `fileName` names the file in a read error. Raises the
    // GeneralError of SupplyFileShape for a line far longer than the layout.
    static Content contentOf(QIODevice& device, const QByteArray& codePage, const QString& fileName);

    // Every character up to and including the blank (controls, line ends, spaces, tabs) off both ends.
    static QString trimmed(const QString& text);
    // Characters `from` (1-based) for `width`, as far as the line goes.
    static QString slice(const QString& line, int from, int width);

    // The item columns and their texts in the order of the file; the date (81-90) and the time (91-98)
    // go to DATA_ABASTECIMENTO joined by one blank.
    static QList<QPair<QString, QString>> fields(const QString& line);
    // Where an item column lies in a line: characters `from` (1-based) for `width`; none for a column the
    // layout lacks. DATA_ABASTECIMENTO's is the date's; the time's is kTime.
    struct Place {
        int from = 0;
        int width = 0;
    };
    static std::optional<Place> placeOf(QLatin1StringView column);
    static constexpr Place kTime{91, 8};
    // The characters of `place` as far as the line goes, not copied (a reader of every line of a file).
    static QStringView view(const QString& line, Place place);
    // Positions 32-51 as they stand (the progress log names each line by it).
    static QString customIdentifier(const QString& line) { return slice(line, 32, 20); }

    // The file's name without its folder and with every occurrence of its extension (dot included)
    // removed, and the extension without its dots; both case-sensitive.
    static QString fileName(const QString& path);
    static QString fileExtension(const QString& path);
};

} // namespace epta
