#pragma once

#include "epta/core/ImportSession.h"
#include "epta/core/StoredImportHeader.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace epta {
class ImportDialogue;
}

// One import of a company worked on without a screen, as the command line and the folder watcher work on
// it: its header (a new one, or one read by key), its item dataset, the integration's parameter datasets
// (read afresh for each import, so a change made on the screens meanwhile counts) and the session over them.
class HeadlessImport {
public:
    // The session asks and tells through `dialogue`.
    explicit HeadlessImport(epta::ImportDialogue& dialogue);

    // Makes and stores a new import of `company` with the header's defaults. Raises the database's error.
    void create(int company);
    // Reads import `key` of `company`; answers false when the company has no such import.
    bool open(qlonglong key, int company);

    qlonglong key() const { return qlonglong(m_header.key()); }
    // The state as stored (the session's state() also counts requisitions the lines carry).
    QString stateCode() const { return m_header.stateCode(); }
    epta::ImportSession& session() { return m_session; }

private:
    void prepare();

    epta::StoredImportHeader m_header;
    platform::db::Query m_items;
    platform::db::UpdateSql m_itemUpdate;
    platform::db::Query m_parametros;
    platform::db::Query m_deParaProdutos;
    epta::ImportSession m_session;
};
