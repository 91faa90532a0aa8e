/*
 * Fills the fields of the record that `header` stands on, and leaves opening the query and saving
 * the record to the caller.
 */
#include "ImportHeaderDefaults.h"

#include "ImportState.h"
#include "platform/db/Query.h"
#include "shared/SharedRoutines.h"

namespace epta::ImportHeaderDefaults {

void apply(platform::db::Query& header, const QVariant& company) {
    header.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"))
        .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA")));
    header.fieldByName(QStringLiteral("DATA_IMPORTACAO")).setAsDateTime(shared::GetDataServidor());
    header.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(company);
    // Stored as the state's code, the form that ImportSession::state() turns back into a state
    // with ImportState::fromCode.
    header.fieldByName(QStringLiteral("SITUACAO")).setAsString(ImportState::pendente().code());
    header.fieldByName(QStringLiteral("USUARIO_IMPORTACAO")).setAsString(shared::GetUsuario());
}

} // namespace epta::ImportHeaderDefaults
