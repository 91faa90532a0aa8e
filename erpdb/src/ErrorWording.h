#pragma once

#include <QString>

namespace erpdb::detail {

// The user's wording of a raw engine error text: what VELDA.PKG_ERRO.MENSAGEM_ERRO returns. Texts it does not
// recognise come back unchanged.
QString wordError(const QString& raw);

} // namespace erpdb::detail
