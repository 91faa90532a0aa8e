#pragma once

#include "FuelSupply.h"
#include "SupplyFacts.h"

#include <QHash>
#include <QString>

namespace epta {

// The ERP material each EPTA product maps to (the integration's product mapping), and a supply line made a
// supply of its material for the consumption rules.
class ProductMaterials {
public:
    // Reads the mapping through the session's connection.
    static ProductMaterials read();

    // The ERP material the product maps to, 0 for none.
    qint64 materialOf(const QString& product) const { return m_materials.value(product.trimmed()); }
    // The name of an ERP material some product maps to; empty when unknown.
    QString nameOf(qint64 material) const { return m_names.value(material); }
    // The line as a supply of `import`, told apart by `key` (empty for none).
    FuelSupply supplyOf(const SupplyFacts& line, const QString& key, double import) const;

private:
    QHash<QString, qint64> m_materials; // EPTA product code -> ERP material
    QHash<qint64, QString> m_names;
};

} // namespace epta
