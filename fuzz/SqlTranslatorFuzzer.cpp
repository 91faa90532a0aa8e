// Any text through the tokenizer and the translator: neither may crash, hang or read out of bounds.
#include "platform/db/SqlTokenizer.h"
#include "platform/db/SqlTranslator.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::db::SqlTokenizer::tokenize(sql);
    static platform::db::SqlTranslator translator = [] {
        platform::db::SqlTranslator t;
        t.setSchemas({QStringLiteral("VELDA"), QStringLiteral("VELDA_FRO"), QStringLiteral("APP")});
        return t;
    }();
    translator.translateUncached(sql);
    return 0;
}
