#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace epta {

// What a first reading of a supply file finds, holding none of its text: how many lines its trimmed text has
// (every character up to and including the blank off both ends, split at CR LF, LF or CR) and how many
// characters that text spans. Knowing where the text ends, the second reading hands each line out as soon as
// it is complete; without it a run of blanks would have to be held back until a character followed it, and a
// file ending in gigabytes of zeros would be held whole.
struct SupplyFileShape {
    // A line of the layout has 202 characters. One this much longer is not a supply line (a damaged file,
    // a hole of zeros inside a line): the file is refused before anything of it is stored, as no line is
    // held in memory past this length.
    static constexpr qint64 kLongestLine = 100000;

    qint64 lines = 0;
    qint64 characters = 0; // from the first character above blank to the last one, both included

    // Reads `device` from where it stands to its end, a block at a time. Raises a GeneralError naming the
    // line (counted as the load counts them) when a line of the trimmed text is longer than kLongestLine,
    // when the code page is not known, or when the device fails; `fileName` names the file in the messages.
    static SupplyFileShape measure(QIODevice& device, const QByteArray& codePage, const QString& fileName);

    // The error of line `line` of `fileName`, longer than kLongestLine.
    [[noreturn]] static void refuseLongLine(qint64 line, const QString& fileName);
};

} // namespace epta
