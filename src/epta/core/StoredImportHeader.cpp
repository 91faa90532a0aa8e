#include "StoredImportHeader.h"

#include "EptaStatements.h"
#include "ImportHeaderDefaults.h"
#include "platform/db/Database.h"

namespace epta {

StoredImportHeader::StoredImportHeader() {
    m_header.setName(QStringLiteral("qryImportacao"));
    m_header.sql().setLines(EptaStatements::importacaoPorChave());
    m_update.insertSql().setLines(EptaStatements::importacaoInsert());
    m_update.modifySql().setLines(EptaStatements::importacaoModify());
    m_update.deleteSql().setLines(EptaStatements::importacaoDelete());
    m_header.setUpdateObject(&m_update);
    m_header.setCachedUpdates(true);
}

void StoredImportHeader::create(int company) {
    open(0, company);
    m_header.append();
    ImportHeaderDefaults::apply(m_header, company);
    save();
}

bool StoredImportHeader::open(double key, int company) {
    m_header.close();
    m_header.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(key);
    m_header.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
    m_header.open();
    return !m_header.isEmpty();
}

double StoredImportHeader::key() const {
    return m_header.isActive() && !m_header.isEmpty()
               ? m_header.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat()
               : 0.0;
}

double StoredImportHeader::company() const {
    return m_header.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

QString StoredImportHeader::stateCode() const {
    return m_header.isActive() && !m_header.isEmpty()
               ? m_header.fieldByName(QStringLiteral("SITUACAO")).asString()
               : QString();
}

QString StoredImportHeader::fileName() const {
    return m_header.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
}

void StoredImportHeader::editing() {
    if (!m_header.isEditing())
        m_header.edit();
}

void StoredImportHeader::beginChanges() {
    if (m_header.isEditing())
        save();
    editing();
}

void StoredImportHeader::setState(const ImportState& state) {
    editing();
    m_header.fieldByName(QStringLiteral("SITUACAO")).setAsString(state.code());
}

void StoredImportHeader::setFile(const QString& name, const QString& extension) {
    editing();
    m_header.fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(name);
    m_header.fieldByName(QStringLiteral("EXTENSAO_ARQUIVO")).setAsString(extension);
}

void StoredImportHeader::takeWrittenState(const ImportState&) {
    // Read again, not written: the routine's commit freed the import, and another clerk may have changed it
    // since (an undo right after the processing); writing the state from here would put it back over theirs,
    // leaving a processed import without its requisitions.
    const double importKey = key();
    const int importCompany = int(company());
    open(importKey, importCompany);
    editing();
}

void StoredImportHeader::save() {
    platform::db::Database& db = m_header.database();
    if (m_header.isEditing())
        m_header.post();
    const bool own = !db.inTransaction();
    try {
        if (own)
            db.startTransaction();
        m_header.applyUpdates();
        if (own)
            db.commit();
    } catch (...) {
        if (own && db.inTransaction())
            db.rollback();
        // The header goes back into edit with its values, to be saved again; if even that fails, the save's
        // own error is the one to tell.
        try {
            editing();
        } catch (...) {
        }
        throw;
    }
    m_header.commitUpdates();
    editing();
}

} // namespace epta
