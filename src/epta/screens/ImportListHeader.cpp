#include "ImportListHeader.h"

#include "epta/core/EptaStatements.h"
#include "platform/db/Query.h"

namespace epta {

ImportListHeader::ImportListHeader(std::function<platform::db::Query*()> list, std::function<void()> save,
                                   std::function<void()> edit)
    : m_list(std::move(list)), m_save(std::move(save)), m_edit(std::move(edit)) {}

double ImportListHeader::key() const {
    platform::db::Query* l = list();
    return l && l->isActive() ? l->fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat() : 0.0;
}

double ImportListHeader::company() const {
    return list()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

QString ImportListHeader::stateCode() const {
    platform::db::Query* l = list();
    return l && l->isActive() ? l->fieldByName(QStringLiteral("SITUACAO")).asString() : QString();
}

QString ImportListHeader::fileName() const {
    return list()->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
}

void ImportListHeader::beginChanges() {
    if (list()->isEditing())
        m_save();
    m_edit();
}

void ImportListHeader::editing() {
    if (!list()->isEditing())
        list()->edit();
}

void ImportListHeader::setState(const ImportState& state) {
    editing();
    list()->fieldByName(QStringLiteral("SITUACAO")).setAsString(state.code());
}

void ImportListHeader::setFile(const QString& name, const QString& extension) {
    list()->fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(name);
    list()->fieldByName(QStringLiteral("EXTENSAO_ARQUIVO")).setAsString(extension);
}

void ImportListHeader::takeWrittenState(const ImportState&) {
    // Read again, not written: the routine's commit freed the import, and another clerk may have changed it
    // since (an undo right after the processing); saving the state from here would put it back over theirs,
    // leaving a processed import without its requisitions. The list's row takes the header as the database
    // holds it, with nothing left to save, and goes back into edit as the detail form keeps it.
    platform::db::Query stored;
    stored.setName(QStringLiteral("qryImportacao"));
    stored.sql().setLines(EptaStatements::importacaoPorChave());
    stored.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(key());
    stored.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company());
    stored.open();
    if (!stored.isEmpty())
        list()->refreshRecord(stored);
    m_edit();
}

void ImportListHeader::save() {
    m_save();
    m_edit();
}

} // namespace epta
