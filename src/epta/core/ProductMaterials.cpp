/*
 * Reads the whole product mapping once into two hashes, product to material and material to name,
 * and answers later lookups from memory without going back to the database. A supply line becomes
 * a FuelSupply by looking its product up in the first hash.
 */
#include "ProductMaterials.h"

#include "EptaStatements.h"
#include "platform/db/Query.h"

namespace epta {

ProductMaterials ProductMaterials::read() {
    platform::db::Query mapping;
    mapping.setName(QStringLiteral("qryDeParaProdutos"));
    mapping.sql().setLines(EptaStatements::deParaProdutos());
    mapping.open();
    const int product = mapping.fieldByName(QStringLiteral("CODIGO_MATERIAL_DE")).index();
    const int material = mapping.fieldByName(QStringLiteral("CODIGO_MATERIAL_PARA")).index();
    const int name = mapping.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_PARA")).index();
    ProductMaterials result;
    for (int row = 0; row < mapping.recordCount(); ++row) {
        const QVariant code = mapping.valueAt(row, material);
        // A product mapped to no material is left out, so looking it up gives the same 0 as a
        // product that is not in the mapping.
        if (code.isNull())
            continue;
        const qint64 erp = qint64(code.toDouble());
        // The key is trimmed here and again at each lookup, so padding on either side does not
        // matter. A product listed twice keeps the material of its last row.
        result.m_materials.insert(mapping.valueAt(row, product).toString().trimmed(), erp);
        result.m_names.insert(erp, mapping.valueAt(row, name).toString());
    }
    return result;
}

FuelSupply ProductMaterials::supplyOf(const SupplyFacts& line, const QString& key, double import) const {
    FuelSupply supply;
    supply.key = key;
    supply.source = import;
    supply.moment = line.moment;
    supply.plate = line.plate;
    supply.product = line.product.trimmed();
    supply.material = m_materials.value(supply.product);
    // From here on a reading the line lacks becomes 0, so the supply no longer tells a missing
    // odometer from one at 0.
    supply.odometer = line.odometer.value_or(0);
    supply.hourMeter = line.hourMeter.value_or(0);
    supply.litres = line.quantity.value_or(0);
    supply.unitPrice = line.unitPrice.value_or(0);
    supply.company = line.company;
    supply.station = line.station;
    return supply;
}

} // namespace epta
