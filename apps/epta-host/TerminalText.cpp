#include "TerminalText.h"

namespace TerminalText {

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        const bool control = c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029;
        if (u == u'\r') {
            // A line's messages are kept one per line with CR between them: a line break here too, so
            // nothing the file holds can move the cursor back over what was printed.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                continue;
            out += QLatin1Char('\n');
        } else if (!control || u == u'\n' || u == u'\t') {
            out += c;
        } else if (u <= 0xFF) {
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u{%1}").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

void printLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = escaped(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace TerminalText
