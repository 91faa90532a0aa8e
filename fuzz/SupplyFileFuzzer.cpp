// Any bytes as a supply file: decoding, trimming and cutting every line into its fields must not crash or
// read out of bounds, whatever the encoding mark, line ends or length (a line far too long is refused).
#include "epta/core/SupplyFileReader.h"
#include "shared/GeneralError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto content = epta::SupplyFileReader::decode(bytes, QByteArrayLiteral("windows-1252"));
        for (const QString& line : content.lines) {
            epta::SupplyFileReader::fields(line);
            epta::SupplyFileReader::customIdentifier(line);
        }
    } catch (const shared::GeneralError&) {
        // A line far longer than the layout refuses the file: an answer, not a fault.
    }
    const QString path = QString::fromUtf8(bytes);
    epta::SupplyFileReader::fileName(path);
    epta::SupplyFileReader::fileExtension(path);
    return 0;
}
