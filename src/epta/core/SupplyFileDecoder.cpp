#include "SupplyFileDecoder.h"

#include "shared/GeneralError.h"

namespace epta {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

} // namespace

SupplyFileDecoder::SupplyFileDecoder(QIODevice& device, const QByteArray& codePage, const QString& fileName)
    : m_device(device), m_codePage(codePage), m_fileName(fileName) {
    if (!QStringDecoder(codePage.constData()).isValid())
        throw shared::GeneralError(
            QStringLiteral("A página de código \"%1\" configurada para os arquivos EPTA não é conhecida.")
                .arg(QString::fromLatin1(codePage)));
}

QString SupplyFileDecoder::readFailed(const QString& fileName) {
    return QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(fileName);
}

bool SupplyFileDecoder::next(QString& characters) {
    characters.clear();
    if (m_atEnd)
        return false;
    QByteArray bytes = m_device.read(kBlockBytes);
    if (bytes.isEmpty() && !m_device.atEnd())
        throw shared::GeneralError(readFailed(m_fileName), m_device.errorString());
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
    if (bytes.isEmpty() && m_device.atEnd()) {
        m_atEnd = true;
        // A character the decoder still holds (a sequence cut by the end of the file) comes out here.
        characters = m_decoder->decode(QByteArrayView());
        return !characters.isEmpty();
    }
    characters = m_decoder->decode(bytes);
    return true;
}

} // namespace epta
