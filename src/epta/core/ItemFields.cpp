/*
 * Looks up the columns of an open item dataset once, then for each file line fills the current
 * record through setFromLine and reads it back for the checks through line().
 */
#include "ItemFields.h"

#include "SupplyFileReader.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace epta {

using platform::db::Field;

ItemFields::ItemFields(const platform::db::Query& items)
    : m_company(items.fieldByName(QStringLiteral("CODIGO_EMPRESA"))),
      m_vehicle(items.fieldByName(QStringLiteral("IDENTIFICACAO_VEICULO"))),
      m_product(items.fieldByName(QStringLiteral("IDENTIFICADOR_PRODUTO"))),
      m_attendant(items.fieldByName(QStringLiteral("CODIGO_FRENTISTA"))),
      m_message(items.fieldByName(QStringLiteral("MENSAGEM_ERRO"))) {
    // Only the names are taken here; setFromLine relies on their order.
    for (const auto& column : SupplyFileReader::fields(QString()))
        m_columns.push_back(&items.fieldByName(column.first));
}

void ItemFields::setFromLine(const QString& line) const {
    const QList<QPair<QString, QString>> texts = SupplyFileReader::fields(line);
    // Texts and columns pair by position, so fields() must give the same columns for every line.
    for (qsizetype i = 0; i < texts.size(); ++i)
        m_columns[size_t(i)]->setAsString(texts[i].second);
}

SupplyLine ItemFields::line() const {
    return SupplyLine::of(m_company, m_vehicle, m_product, m_attendant);
}

} // namespace epta
