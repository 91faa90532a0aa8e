/*
 * Cuts the lines of a fixed-width supply file into named columns by one layout table. A file or a
 * block of bytes is first measured for its shape, then rewound and streamed line by line into the
 * content. Single lines are then read either as a list of name and text pairs or, without copying,
 * through a Place looked up by column name.
 */
#include "SupplyFileReader.h"

#include "SupplyFileDecoder.h"
#include "SupplyFileShape.h"
#include "SupplyFileStream.h"
#include "shared/GeneralError.h"
#include "shared/SharedRoutines.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace epta {

namespace {

// `from` counts from 1: HODOMETRO, from 12 and 10 wide, covers the string indexes 11 to 20.
struct Column {
    const char* name;
    int from;
    int width;
};

// The file's layout; positions 1-4 are not read, and the date and time are handled together.
constexpr Column kColumns[] = {
    {"IDENTIFICACAO_VEICULO", 5, 7},
    {"HODOMETRO", 12, 10},
    {"HORIMETRO", 22, 10},
    {"IDENTIFICADOR_CUSTOMIZADO", 32, 20},
    {"CODIGO_EMPRESA", 52, 3},
    {"CODIGO_FILIAL", 55, 3},
    {"NUMERO_POSTO", 58, 5},
    {"NUMERO_TANQUE", 63, 5},
    {"NUMERO_BOMBA", 68, 5},
    {"NUMERO_BICO", 73, 5},
    {"IDENTIFICADOR_PRODUTO", 78, 3},
    {"DATA_ABASTECIMENTO", 81, 10},
    {"CODIGO_FRENTISTA", 99, 19},
    {"QUANTIDADE", 118, 11},
    {"CPF_CNPJ_FRENTISTA", 129, 14},
    {"CPF_CNPJ_MOTORISTA", 143, 14},
    {"VALOR_UNITARIO", 157, 6},
    {"VALOR_TOTAL_ABASTECIMENTO", 163, 10},
    {"NUMERO_CUPOM", 173, 10},
    {"ENCERRANTE_BOMBA", 183, 20},
};

} // namespace

// The caller owns the QFile, which stays open for it to read after the return. The error names the
// file without its folder.
void SupplyFileReader::open(QFile& file, const QString& path) {
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw shared::GeneralError(SupplyFileDecoder::readFailed(QFileInfo(path).fileName()),
                                   file.errorString());
}

SupplyFileReader::Content SupplyFileReader::read(const QString& path, const QByteArray& codePage) {
    QFile file;
    open(file, path);
    return contentOf(file, codePage, QFileInfo(path).fileName());
}

SupplyFileReader::Content SupplyFileReader::decode(const QByteArray& bytes, const QByteArray& codePage) {
    // QBuffer takes a pointer to a non-const array, which `bytes` is not; the copy must live as
    // long as the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return contentOf(buffer, codePage, QString());
}

SupplyFileReader::Content SupplyFileReader::contentOf(QIODevice& device, const QByteArray& codePage,
                                                      const QString& fileName) {
    // The device is gone through twice, so it has to be seekable. Going back to the position it
    // came with, not to 0, keeps whatever the caller had already read out of the content.
    const qint64 start = device.pos();
    const SupplyFileShape shape = SupplyFileShape::measure(device, codePage, fileName);
    if (!device.seek(start))
        throw shared::GeneralError(SupplyFileDecoder::readFailed(fileName), device.errorString());
    SupplyFileStream stream(device, codePage, shape, fileName);
    Content content;
    QString line;
    while (stream.next(line)) {
        // Each line is stored with CR LF, whatever ended it in the file, matching what StoredCopy
        // writes.
        content.storedText += line + QStringLiteral("\r\n");
        content.lines.append(line);
    }
    return content;
}

// Cuts characters up to U+0020 at both ends, control characters included, while a no-break space
// (U+00A0) stays.
QString SupplyFileReader::trimmed(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

// A line that ends inside the column gives what there is: with 84 characters, from 81 and width 10
// give the last 4. A column starting past the end gives an empty text.
QString SupplyFileReader::slice(const QString& line, int from, int width) {
    if (from - 1 >= line.size())
        return {};
    return line.mid(from - 1, width);
}

namespace {

QString textOf(const QString& line, const Column& c) {
    QString text = SupplyFileReader::slice(line, c.from, c.width);
    // Position 81 is the date column. The time is joined to it by one blank, so a line that ends
    // before both still gives that blank rather than an empty text.
    if (c.from == 81)
        text += QLatin1Char(' ') +
                SupplyFileReader::slice(line, SupplyFileReader::kTime.from, SupplyFileReader::kTime.width);
    return text;
}

} // namespace

// The pairs follow the table's order, and a short line still gives one for each column.
QList<QPair<QString, QString>> SupplyFileReader::fields(const QString& line) {
    QList<QPair<QString, QString>> result;
    result.reserve(std::size(kColumns));
    for (const Column& c : kColumns)
        result.append({QString::fromLatin1(c.name), textOf(line, c)});
    return result;
}

// For DATA_ABASTECIMENTO this is the date alone; the time has its own place, kTime.
std::optional<SupplyFileReader::Place> SupplyFileReader::placeOf(QLatin1StringView column) {
    for (const Column& c : kColumns)
        if (column == QLatin1StringView(c.name))
            return Place{c.from, c.width};
    return std::nullopt;
}

// Same bounds as slice(), but the result points into `line` and must not outlive it or be used
// after it changes.
QStringView SupplyFileReader::view(const QString& line, Place place) {
    if (place.from - 1 >= line.size())
        return {};
    return QStringView(line).mid(place.from - 1, place.width);
}

QString SupplyFileReader::fileName(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The last dot decides: for "a.b.txt" the extension is ".txt", and a name without a dot has
    // none.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    return shared::Substitui(name, extension, QString());
}

QString SupplyFileReader::fileExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Taken from the last dot as in fileName(), but answered without the dot: "a.b.txt" gives
    // "txt".
    return dot < 0 ? QString() : shared::Substitui(name.mid(dot), QStringLiteral("."), QString());
}

} // namespace epta
