#include "TerminalText.h"

#include <algorithm>

namespace TerminalText {

namespace {

bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029;
}

QString visible(QChar c) {
    const char16_t u = c.unicode();
    return u <= 0xFF ? QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'))
                     : QStringLiteral("\\u{%1}").arg(unsigned(u), 4, 16, QLatin1Char('0'));
}

} // namespace

QString escaped(const QString& text) {
    // Most lines need nothing changed: they are handed back as they are, without a copy made a character
    // at a time; the copy starts at the first character that needs it.
    const auto unchanged = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x20 && u < 0x7F) || u == u'\n' || u == u'\t' || (u >= 0x7F && !isControl(c));
    };
    const auto first = std::find_if_not(text.begin(), text.end(), unchanged);
    if (first == text.end())
        return text;
    QString out;
    out.reserve(text.size());
    out.append(text.constData(), first - text.begin());
    for (qsizetype i = first - text.begin(); i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\r') {
            // A line's messages are kept one per line with CR between them: a line break here too, so
            // nothing the file holds can move the cursor back over what was printed.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                continue;
            out += QLatin1Char('\n');
        } else if (!isControl(c) || u == u'\n' || u == u'\t') {
            out += c;
        } else {
            out += visible(c);
        }
    }
    return out;
}

QString inLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += isControl(c) ? visible(c) : QString(c);
    return out;
}

void printLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = escaped(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace TerminalText
