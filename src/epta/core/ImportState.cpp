/*
 * Converts between the stored one-letter code, the ImportState and its label, so that a known code
 * comes back from code() unchanged and other text comes back empty.
 */
#include "ImportState.h"

namespace epta {

ImportState ImportState::fromCode(const QString& code) {
    if (code.size() != 1)
        return ImportState(kUnknown);
    switch (code.at(0).unicode()) {
    case kPendente:
    case kImportado:
    case kProcessado:
    case kCancelado:
        // The cases let only four ASCII letters through, so the narrowing to char loses nothing.
        return ImportState(char(code.at(0).unicode()));
    default:
        return ImportState(kUnknown);
    }
}

QString ImportState::code() const {
    return isKnown() ? QString(QLatin1Char(m_code)) : QString();
}

QString ImportState::label() const {
    switch (m_code) {
    case kPendente:
        return QStringLiteral("Pendente");
    case kImportado:
        return QStringLiteral("Importado");
    case kProcessado:
        return QStringLiteral("Processado");
    case kCancelado:
        return QStringLiteral("Cancelado");
    default:
        return {};
    }
}

} // namespace epta
