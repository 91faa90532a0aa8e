/*
 * Adds up a load line by line and words the totals for its log. add() gathers litres and value by
 * product only; lines() looks the products up in the mapping when it is called and merges those
 * that share a material. It changes no total, so it can be called again with another mapping.
 */
#include "LoadSummary.h"

#include "BrazilianNumber.h"
#include "platform/db/Query.h"

namespace epta {

void LoadSummary::add(const QString& product, std::optional<double> quantity, std::optional<double> total,
                      bool hasMessages, bool hasWarnings) {
    ++m_lines;
    m_withMessages += hasMessages ? 1 : 0;
    m_withWarnings += hasWarnings ? 1 : 0;
    // A product's first line creates its entry at zero, so a product whose amounts are missing is
    // still listed, with 0 litres.
    Amount& amount = m_byProduct[product];
    amount.litres += quantity.value_or(0);
    amount.value += total.value_or(0);
}

QStringList LoadSummary::lines(const platform::db::Query* mapping) const {
    using BrazilianNumber::format;
    const auto count = [](int n) { return BrazilianNumber::format(n, 0); };
    QStringList out{QStringLiteral("Resumo da importação: %1 linhas, %2 com mensagens, %3 com avisos.")
                        .arg(count(m_lines), count(m_withMessages), count(m_withWarnings))};

    struct Material {
        QString name;
        Amount amount;
    };
    QMap<qint64, Material> byMaterial;
    QMap<QString, Amount> withoutMaterial;
    const auto field = [&](const char* name) {
        const platform::db::Field* f = mapping ? mapping->findField(QString::fromLatin1(name)) : nullptr;
        // -1 marks a column that cannot be read, for want of a mapping or of the field; without
        // the target name the material is still grouped, unnamed.
        return f ? f->index() : -1;
    };
    const int source = field("CODIGO_MATERIAL_DE");
    const int target = field("CODIGO_MATERIAL_PARA");
    const int targetName = field("DESCRICAO_MATERIAL_PARA");
    for (auto it = m_byProduct.cbegin(); it != m_byProduct.cend(); ++it) {
        QVariant material;
        QString name;
        if (mapping && mapping->isActive() && source >= 0 && target >= 0)
            for (int row = 0; row < mapping->recordCount(); ++row)
                if (mapping->valueAt(row, source).toString() == it.key()) {
                    material = mapping->valueAt(row, target);
                    name = targetName >= 0 ? mapping->valueAt(row, targetName).toString() : QString();
                    // The first row for the product decides: if its target is null, the product
                    // counts as without a material even when a later row has one.
                    break;
                }
        if (material.isNull() || !material.isValid()) {
            withoutMaterial[it.key()] = it.value();
            continue;
        }
        Material& m = byMaterial[qint64(material.toDouble())];
        m.name = name;
        // Two products of material 10 with 100 and 50.5 litres end as one line of 150.5.
        m.amount.litres += it.value().litres;
        m.amount.value += it.value().value;
    }
    const auto amount = [&](const Amount& a) {
        return QStringLiteral("%1 litros, R$ %2.").arg(format(a.litres, 3), format(a.value, 2));
    };
    for (auto it = byMaterial.cbegin(); it != byMaterial.cend(); ++it)
        out << QStringLiteral("Material %1 - %2: ").arg(it.key()).arg(it.value().name) +
                   amount(it.value().amount);
    for (auto it = withoutMaterial.cbegin(); it != withoutMaterial.cend(); ++it)
        out << QStringLiteral("Produto %1 sem material: ").arg(it.key()) + amount(it.value());
    return out;
}

} // namespace epta
