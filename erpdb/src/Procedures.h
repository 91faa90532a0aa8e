#pragma once

#include <cstdint>
#include <optional>
#include <sqlite3.h>

namespace erpdb::detail {

class ConnectionState;

// VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA: turn an import's lines into stock requisitions, and undo that. Each
// validates everything first and then writes inside a savepoint of its own; a refusal throws Error and
// changes nothing. The lines are read one at a time and none is kept, whatever the import's size.
void processImport(ConnectionState& state, std::optional<std::int64_t> importId);
void undoImport(ConnectionState& state, std::optional<std::int64_t> importId);

// VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR(empresa, espécie, documento, conta, objeto de custo, valor): the
// on-line accounting posting. Problems found are recorded in the session and the call fails with a text
// containing "CTB_ONLINE".
void postAccountingEntry(ConnectionState& state, sqlite3_value** argv);

} // namespace erpdb::detail
