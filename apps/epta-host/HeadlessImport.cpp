#include "HeadlessImport.h"

#include "epta/core/EptaStatements.h"
#include "epta/core/SupplyImporter.h"

HeadlessImport::HeadlessImport(epta::ImportDialogue& dialogue)
    : m_session(
          m_header, m_items,
          epta::ImportSession::Settings{.parametros = &m_parametros, .deParaProdutos = &m_deParaProdutos},
          dialogue) {
    epta::SupplyImporter::setUpItems(m_items, m_itemUpdate, [this] { return m_header.key(); });
    m_parametros.setName(QStringLiteral("qryParametros"));
    m_parametros.sql().setLines(epta::EptaStatements::parametros());
    m_deParaProdutos.setName(QStringLiteral("qryDeParaProdutos"));
    m_deParaProdutos.sql().setLines(epta::EptaStatements::deParaProdutos());
    // What a command reports of the lines it reads from the database: the lines need not be read into the
    // item dataset again after a load.
    m_session.setOptions({.linesReadAfterLoad = false});
}

void HeadlessImport::create(int company) {
    m_header.create(company);
    prepare();
}

bool HeadlessImport::open(qlonglong key, int company) {
    if (!m_header.open(double(key), company))
        return false;
    prepare();
    return true;
}

void HeadlessImport::prepare() {
    m_parametros.close();
    m_parametros.open();
    m_deParaProdutos.close();
    m_deParaProdutos.open();
    m_session.reopenItems();
}
