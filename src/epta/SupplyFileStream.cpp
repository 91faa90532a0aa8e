/*
 * Turns the bytes of a device into trimmed lines, on demand. next() calls readBlock() until a line
 * is ready; readBlock() decodes one block, feed() holds blanks back and take() cuts the text into
 * m_ready. The decoder, m_blanks, m_line and m_afterCr live on between blocks, so a character, a
 * line or a CR LF split over two blocks still comes out whole.
 */
#include "SupplyFileStream.h"

#include "shared/GeneralError.h"

namespace epta {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

// Tabs, CR and LF lie below the space, so line breaks count as blanks too.
bool isBlank(QChar c) {
    return c.unicode() <= ' ';
}

} // namespace

SupplyFileStream::SupplyFileStream(QIODevice& device, const QByteArray& codePage)
    : m_device(device), m_codePage(codePage) {
    // This decoder is only a trial: an unknown code page fails here and not at the first read.
    if (!QStringDecoder(codePage.constData()).isValid())
        throw shared::GeneralError(
            QStringLiteral("A página de código \"%1\" configurada para os arquivos EPTA não é conhecida.")
                .arg(QString::fromLatin1(codePage)));
}

bool SupplyFileStream::next(QString& line, const QString& fileName) {
    // One block may complete no line, as when it holds a single long one.
    while (m_ready.empty() && !m_atEnd)
        readBlock(fileName);
    if (m_ready.empty())
        return false;
    line = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

void SupplyFileStream::readBlock(const QString& fileName) {
    QByteArray bytes = m_device.read(kBlockBytes);
    // An empty read is the end only if the device says so; otherwise it failed.
    if (bytes.isEmpty() && !m_device.atEnd())
        throw shared::GeneralError(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(fileName),
                                   m_device.errorString());
    if (!m_decoder) {
        // The byte-order mark is looked for in the first block, which holds the whole mark.
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            m_decoder.emplace(QStringDecoder::Utf8);
            bytes.remove(0, 3);
        } else if (bytes.startsWith("\xFF\xFE")) {
            m_decoder.emplace(QStringDecoder::Utf16LE);
            bytes.remove(0, 2);
        } else if (bytes.startsWith("\xFE\xFF")) {
            m_decoder.emplace(QStringDecoder::Utf16BE);
            bytes.remove(0, 2);
        } else {
            m_decoder.emplace(m_codePage.constData());
        }
    }
    if (bytes.isEmpty()) {
        m_atEnd = true;
        // A character the decoder still holds (a sequence cut by the end of the file) comes out here.
        feed(QString(m_decoder->decode(QByteArrayView())));
        if (m_started)
            m_ready.push_back(std::move(m_line));
        m_line.clear();
        m_blanks.clear(); // the blanks at the very end are trimmed
        return;
    }
    feed(QString(m_decoder->decode(bytes)));
}

void SupplyFileStream::feed(QStringView text) {
    for (const QChar c : text) {
        if (isBlank(c)) {
            if (m_started)
                m_blanks.append(c);
            continue;
        }
        m_started = true;
        // Held line breaks are cut here: in "A\r\n\r\nB" the B releases them, giving "A" and "".
        for (const QChar blank : std::as_const(m_blanks))
            take(blank);
        m_blanks.clear();
        take(c);
    }
}

void SupplyFileStream::take(QChar c) {
    if (c == QLatin1Char('\n') && m_afterCr) {
        m_afterCr = false; // the LF of a CR LF
        return;
    }
    m_afterCr = c == QLatin1Char('\r');
    if (m_afterCr || c == QLatin1Char('\n')) {
        m_ready.push_back(std::move(m_line));
        m_line.clear();
        return;
    }
    m_line.append(c);
}

} // namespace epta
