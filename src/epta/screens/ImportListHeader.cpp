#include "ImportListHeader.h"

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

void ImportListHeader::takeWrittenState(const ImportState& written) {
    // The row is the main screen's list, which the detail form writes through its Grava, as the screen
    // always has.
    setState(written);
    save();
}

void ImportListHeader::save() {
    m_save();
    m_edit();
}

} // namespace epta
