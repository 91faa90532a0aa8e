#include "TerminalText.h"

namespace TerminalText {

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029;
        if (!control || u == u'\n' || u == u'\t') {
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
