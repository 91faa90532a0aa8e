/*
 * Checks how the bytes of a supply file become lines, and how a line becomes named fields. Most
 * tests pass bytes straight to decode(), which finds the encoding, trims the text and splits it; a
 * few go through read() with a real file, where the file's name enters the error messages. The
 * later tests compare the block-wise reading with a plain reading of the whole text, and make sure
 * that the line count SupplyFileShape measures beforehand agrees with the lines handed out.
 */
#include "epta/core/SupplyFileReader.h"

#include "epta/core/SupplyFileShape.h"
#include "shared/GeneralError.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <gtest/gtest.h>

using epta::SupplyFileReader;

namespace {

// Applies to bytes that carry no byte order mark; a mark takes precedence over it.
const QByteArray kCodePage = "Windows-1252";

// A complete 202-character line with recognisable fields.
QString line(const QString& plate = QStringLiteral("ABC1D23"),
             const QString& id = QStringLiteral("CAMINHAO 01")) {
    // The first four characters belong to no field. The pieces after them must keep their widths,
    // because fields are found by position alone: a plate of more than 7 characters is not cut by
    // leftJustified and would push everything behind it to the right.
    QString l =
        QStringLiteral("0001") + plate.leftJustified(7) + QStringLiteral("0000123456") +
        QStringLiteral("0000000100") + id.leftJustified(20) + QStringLiteral("001002000010000200003") +
        QStringLiteral("00004001") + QStringLiteral("05/03/2024") + QStringLiteral("14:30:05") +
        QStringLiteral("0000000000000000042") + QStringLiteral("00000045,50") +
        QStringLiteral("12345678901234") + QStringLiteral("00012345678909") + QStringLiteral("005,89") +
        QStringLiteral("0000268,00") + QStringLiteral("0000012345") + QStringLiteral("00000000000001234567");
    return l;
}

// Positions 5 to 202 are all fields, in order and without gaps: the last character of a full line is read and
// nothing of it is left out.
TEST(SupplyFileReader, FieldsCoverPositionsFiveToTwoHundredTwo) {
    const QString full = line();
    ASSERT_EQ(full.size(), 202);
    QString joined;
    // The date and the time are two neighbouring pieces of the line, joined with a blank that the
    // line does not have. That blank is taken out again before comparing with the 198 characters
    // after the prefix.
    for (const auto& [name, text] : SupplyFileReader::fields(full))
        joined += name == QLatin1String("DATA_ABASTECIMENTO") ? QString(text).remove(QLatin1Char(' ')) : text;
    EXPECT_EQ(joined, full.mid(4));
    // Cutting the last character shortens only the last field, from 20 digits to 19: its final 7
    // is gone and nothing moves.
    EXPECT_EQ(SupplyFileReader::fields(full.left(201)).last().second, QStringLiteral("0000000000000123456"));
}

TEST(SupplyFileReader, FieldsComeFromTheirPositions) {
    const auto fields = SupplyFileReader::fields(line());
    ASSERT_EQ(fields.size(), 20);
    // Values come out as the raw text: leading zeros, decimal commas and the nine blanks that pad
    // the vehicle's identifier to 20 are all kept. The order of the list counts as well.
    const QList<QPair<QString, QString>> expected{
        {"IDENTIFICACAO_VEICULO", "ABC1D23"},
        {"HODOMETRO", "0000123456"},
        {"HORIMETRO", "0000000100"},
        {"IDENTIFICADOR_CUSTOMIZADO", "CAMINHAO 01         "},
        {"CODIGO_EMPRESA", "001"},
        {"CODIGO_FILIAL", "002"},
        {"NUMERO_POSTO", "00001"},
        {"NUMERO_TANQUE", "00002"},
        {"NUMERO_BOMBA", "00003"},
        {"NUMERO_BICO", "00004"},
        {"IDENTIFICADOR_PRODUTO", "001"},
        {"DATA_ABASTECIMENTO", "05/03/2024 14:30:05"},
        {"CODIGO_FRENTISTA", "0000000000000000042"},
        {"QUANTIDADE", "00000045,50"},
        {"CPF_CNPJ_FRENTISTA", "12345678901234"},
        {"CPF_CNPJ_MOTORISTA", "00012345678909"},
        {"VALOR_UNITARIO", "005,89"},
        {"VALOR_TOTAL_ABASTECIMENTO", "0000268,00"},
        {"NUMERO_CUPOM", "0000012345"},
        {"ENCERRANTE_BOMBA", "00000000000001234567"},
    };
    EXPECT_EQ(fields, expected);
}

TEST(SupplyFileReader, ShortAndLongLines) {
    const QString full = line();
    EXPECT_EQ(SupplyFileReader::fields(full + QStringLiteral("EXTRA")), SupplyFileReader::fields(full));
    // Position 98 is the last of the time, so the date and time at index 11 are still complete and
    // the eight fields after them are empty, though present.
    const auto short98 = SupplyFileReader::fields(full.left(98));
    EXPECT_EQ(short98[11].second, QStringLiteral("05/03/2024 14:30:05"));
    for (int i = 12; i < 20; ++i)
        EXPECT_TRUE(short98[i].second.isEmpty()) << short98[i].first.toStdString();
    const auto empty = SupplyFileReader::fields(QString());
    EXPECT_EQ(empty[11].second, QStringLiteral(" ")) << "the lone blank of a line shorter than 81";
    // Both positions count from 1 and are included, and a slice reaching past the end gives what
    // there is: 5 to 7 of six characters is "EF", and 7 to 7 is nothing.
    EXPECT_EQ(SupplyFileReader::slice(QStringLiteral("ABCDEF"), 5, 7), QStringLiteral("EF"));
    EXPECT_EQ(SupplyFileReader::slice(QStringLiteral("ABCDEF"), 7, 7), QString());
}

TEST(SupplyFileReader, TrimsTheWholeTextAndSplitsAtAnyLineEnd) {
    // Only the two ends of the whole text are trimmed, so blanks beside an inner line end stay, as
    // in "A1  ". The stored text has each line end turned into CR LF and one added after the last
    // line; a text of nothing but blanks has no lines and stores nothing.
    struct Case {
        QByteArray bytes;
        QStringList lines;
        QString stored;
    } cases[] = {
        {"", {}, ""},
        {" \r\n\t\r\n  ", {}, ""},
        {"\r\n\r\n  A1\r\nB2  \r\n\r\n", {"A1", "B2"}, "A1\r\nB2\r\n"},
        {"A1\nB2\rC3\r\nD4", {"A1", "B2", "C3", "D4"}, "A1\r\nB2\r\nC3\r\nD4\r\n"},
        {"A1\r\n\r\nB2", {"A1", "", "B2"}, "A1\r\n\r\nB2\r\n"}, // a blank line in the middle stays
        {"  A1  \r\n  B2", {"A1  ", "  B2"}, "A1  \r\n  B2\r\n"},
    };
    for (const Case& c : cases) {
        const auto content = SupplyFileReader::decode(c.bytes, kCodePage);
        EXPECT_EQ(content.lines, c.lines) << c.bytes.toStdString();
        EXPECT_EQ(content.storedText, c.stored) << c.bytes.toStdString();
    }
}

TEST(SupplyFileReader, ByteOrderMarksAndTheCodePage) {
    const QString text = QStringLiteral("Açúcar São João");
    // These encoders write no mark by themselves, so the cases below put it in front by hand.
    QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
    // The single-byte text is written as two literals because a hex escape takes in every hex
    // digit that follows: the "ca" of "car" would otherwise become part of \xFA.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf-16 le mark", QByteArray("\xFF\xFE") + QByteArray(le(text))},
        {"utf-16 be mark", QByteArray("\xFE\xFF") + QByteArray(be(text))},
        {"windows-1252", QByteArray("A\xE7\xFA"
                                    "car S\xE3o Jo\xE3o")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SupplyFileReader::decode(c.bytes, kCodePage).lines, QStringList{text}) << c.name;
    // UTF-16 without a mark is read as single bytes: junk, not a crash.
    const auto junk = SupplyFileReader::decode(QByteArray(le(text)), kCodePage);
    // The zero byte beside each plain letter is read as a character of its own, and as no byte
    // here is a line end, one line comes out.
    EXPECT_EQ(junk.lines.size(), 1);
    EXPECT_NE(junk.lines.first(), text);
    EXPECT_THROW(SupplyFileReader::decode("x", "no-such-codepage"), shared::GeneralError);
}

TEST(SupplyFileReader, NameAndExtension) {
    // A doubled extension leaves the name entirely, the case is kept, and a dot in a folder's name
    // is not taken for the start of an extension.
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/dados/epta/abast0101.txt", "abast0101", "txt"},
        {"/dados/epta/a.txt.txt", "a", "txt"},
        {"/dados/epta/semextensao", "semextensao", ""},
        {"/dados/epta/ABAST.TXT", "ABAST", "TXT"},
        {"/dados/epta.v2/abast", "abast", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SupplyFileReader::fileName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name))
            << c.path;
        EXPECT_EQ(SupplyFileReader::fileExtension(QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.extension))
            << c.path;
    }
}

TEST(SupplyFileReader, UnreadableFileIsAClearError) {
    testsupport::TempDir dir;
    try {
        SupplyFileReader::read(dir.path(QStringLiteral("nao_existe.txt")), kCodePage);
        FAIL();
    } catch (const shared::GeneralError& e) {
        // The message names the file without its folder; the technical text has to say something
        // too.
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível ler o arquivo \"nao_existe.txt\"."));
        EXPECT_FALSE(e.technicalText().isEmpty());
    }
}

TEST(SupplyFileReader, ReadsTheDemoSample) {
    const auto content =
        SupplyFileReader::read(QStringLiteral(ERPDB_SAMPLES_DIR "/abast_demo.txt"), kCodePage);
    ASSERT_FALSE(content.lines.isEmpty());
    // Each line has the full length, so the sample fills every field position.
    for (const QString& l : content.lines)
        EXPECT_EQ(l.size(), 202);
}

// The file is decoded in blocks of 64 KiB: a line end, a multi-byte character or a run of blanks cut by a
// block's edge reads as if the file were whole.
TEST(SupplyFileReader, ALongFileReadsTheSameWhateverFallsOnTheEdgeOfABlock) {
    // Has to equal the reader's own block size: with another value the test would still pass, but
    // the joins would no longer fall on an edge.
    constexpr int kBlock = 64 * 1024;
    struct Case {
        const char* name;
        QByteArray join; // what stands between the filler and the second line, placed across the edge
        QByteArray encoded;
        QString second;
    };
    const QByteArray utf8Accent = QStringLiteral("Ç").toUtf8();
    const Case cases[] = {
        {"CR LF across the edge", "\r\n", "\xEF\xBB\xBF", QStringLiteral("segunda")},
        {"blanks across the edge", "   \t  \n", "\xEF\xBB\xBF", QStringLiteral("segunda")},
        {"accent across the edge", "\n" + utf8Accent, "\xEF\xBB\xBF", QStringLiteral("Çsegunda")},
        {"code page", "\r\n\xC7", "", QStringLiteral("Çsegunda")},
    };
    for (const Case& c : cases) {
        // The three shifts move the join across the edge byte by byte. With the 3-byte mark and
        // shift 0 the filler is 65532 long, so CR sits at offset 65535, the last of the first
        // block, and LF opens the next. For the accent, shift 1 puts the line end at 65534 and
        // parts the character's two bytes.
        for (int shift = 0; shift < 3; ++shift) {
            // The join starts `shift` bytes before the edge.
            const int fillerSize = kBlock - int(c.encoded.size()) - 1 - shift;
            const QByteArray filler(fillerSize, 'x');
            QByteArray bytes = c.encoded + filler + c.join;
            bytes += "segunda\r\n \r\n\t\n"; // the blank lines at the end are trimmed
            const auto content = SupplyFileReader::decode(bytes, kCodePage);
            // Blanks ahead of an inner line end belong to the first line, so they are expected at
            // its end; only the blanks closing the whole text go.
            const QString firstLine = QString::fromLatin1(filler) +
                                      (c.join.startsWith("   ") ? QStringLiteral("   \t  ") : QString());
            EXPECT_EQ(content.lines, (QStringList{firstLine, c.second})) << c.name << ", shift " << shift;
            EXPECT_EQ(content.storedText,
                      firstLine + QStringLiteral("\r\n") + c.second + QStringLiteral("\r\n"))
                << c.name << ", shift " << shift;
        }
    }
}

// The lines are handed out as they are complete, where the measure of the first reading says the text ends:
// on any mix of blanks, line ends and characters they are what trimming the whole text and splitting it
// gives.
TEST(SupplyFileReader, TheLinesAreThoseOfTheWholeTextTrimmedAndSplit) {
    // The zero byte is among them because it is trimmed like a blank. All seven bytes mean the
    // same in Latin-1 and in the code page, so both readings start from the same characters.
    const char alphabet[] = {' ', '\0', '\t', '\r', '\n', 'a', 'b'};
    // A fixed start gives the same 3000 texts on each run, so a failure can be repeated; its bytes
    // are printed in hex.
    quint32 state = 12345;
    const auto nextRandom = [&state] {
        // Unsigned arithmetic wraps around by definition, and the upper bits are used because the
        // low bits of such a generator repeat after a short cycle.
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    // The pair comes first in the pattern: with a lone CR tried before it, CR LF would count as
    // two line ends and add an empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int size = int(nextRandom() % 40);
        for (int i = 0; i < size; ++i)
            bytes += alphabet[nextRandom() % sizeof alphabet];
        const QString whole = SupplyFileReader::trimmed(QString::fromLatin1(bytes));
        // Splitting an empty string gives a list with one empty string, whereas a file without
        // text must have no lines.
        const QStringList expected = whole.isEmpty() ? QStringList() : whole.split(lineEnd);
        const auto content = SupplyFileReader::decode(bytes, kCodePage);
        ASSERT_EQ(content.lines, expected) << bytes.toHex().toStdString();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The measuring pass has to count as many lines as the reading hands out, since the
        // reading relies on where it says the text ends.
        EXPECT_EQ(epta::SupplyFileShape::measure(buffer, kCodePage, QString()).lines, expected.size());
    }
}

// A line far longer than the layout (a hole of zeros inside it, a run of blanks, a damaged file) refuses the
// file, naming the line as the load counts them; the same runs before the first or after the last character
// are trimmed and refuse nothing.
TEST(SupplyFileReader, ALineFarLongerThanTheLayoutRefusesTheFileNamingTheLine) {
    const int longest = int(epta::SupplyFileShape::kLongestLine);
    struct Case {
        const char* name;
        QByteArray bytes;
        int refusedLine; // 0: read
        int lines;
    } cases[] = {
        {"a long line", "A\r\n" + QByteArray(longest + 1, 'x') + "\r\nB", 2, 0},
        {"zeros inside the second line", "A\r\nB" + QByteArray(3 * longest, '\0') + "C", 2, 0},
        {"a long line of blanks only", "A\r\n" + QByteArray(longest + 1, ' ') + "\r\nB", 2, 0},
        {"a long line after blank lines", "A\r\n\r\n\n\r" + QByteArray(longest + 1, 'x'), 5, 0},
        {"blanks ending the first line", "A" + QByteArray(longest, '\0') + "\nB", 1, 0},
        {"blanks beginning the second line", "A\n" + QByteArray(longest, '\0') + "B", 2, 0},
        {"the longest line", "A\n" + QByteArray(longest, 'x') + "\nB", 0, 3},
        {"zeros after the last line", "A\r\nB" + QByteArray(10 * longest, '\0'), 0, 2},
        {"zeros before the first line", QByteArray(10 * longest, '\0') + "A", 0, 1},
        {"many empty lines between two", "A" + QByteArray(3 * longest, '\n') + "B", 0, 3 * longest + 1},
    };
    for (const Case& c : cases) {
        try {
            const auto content = SupplyFileReader::decode(c.bytes, kCodePage);
            EXPECT_EQ(c.refusedLine, 0) << c.name << ": read";
            EXPECT_EQ(content.lines.size(), c.lines) << c.name;
        } catch (const shared::GeneralError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("O arquivo \"\" não foi importado: a linha %1 tem mais de 100.000 "
                                     "caracteres, e uma linha de abastecimento do EPTA tem 202.")
                          .arg(c.refusedLine))
                << c.name;
        }
    }
    testsupport::TempDir dir;
    QFile named(dir.path(QStringLiteral("abast.txt")));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write("A\n\n" + QByteArray(longest + 1, 'x'));
    // Closed first, so that all the bytes are on disk before the reader opens the file by its
    // path.
    named.close();
    try {
        SupplyFileReader::read(named.fileName(), kCodePage);
        FAIL() << "a line too long was read";
    } catch (const shared::GeneralError& e) {
        // Through read() the message carries the file's name, again without the folder. The empty
        // second line is counted, which makes the long one the third.
        EXPECT_EQ(e.message(),
                  QStringLiteral("O arquivo \"abast.txt\" não foi importado: a linha 3 tem mais de "
                                 "100.000 caracteres, e uma linha de abastecimento do EPTA tem 202."));
    }
}

} // namespace
