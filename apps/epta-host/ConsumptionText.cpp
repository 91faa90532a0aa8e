/*
 * Lays out consumption rows as padded text or as a JSON object. Both take their titles and cells
 * from ConsumptionTable, so they show the same wording. The text form goes over the cells twice,
 * first to measure the columns and then to pad them.
 */
#include "ConsumptionText.h"

#include "epta/core/ConsumptionTable.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

using epta::ConsumptionRow;
using epta::ConsumptionTable;

namespace {

QString day(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Litres as the file gives them, three decimals, without the sum's binary noise.
double litres(double value) {
    // Scales, rounds and scales back: 12.3456 becomes 12345.6, then 12346, then 12.346.
    return std::round(value * 1000) / 1000;
}

// A missing figure stays apart from a real zero, which would be written as 0.
QJsonValue orNull(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QStringList ConsumptionText::lines(int company, const QDate& from, const QDate& to,
                                   const std::vector<ConsumptionRow>& rows) {
    QStringList out{QStringLiteral("Consumo da empresa %1 de %2 a %3: %4 placa(s) e material(is)")
                        .arg(company)
                        .arg(day(from), day(to))
                        .arg(rows.size())};
    // The titles go in as the first row, so they are measured and padded like the data; without
    // rows the table is just this line.
    std::vector<QStringList> table{ConsumptionTable::titles()};
    for (const ConsumptionRow& row : rows)
        table.push_back(ConsumptionTable::cells(row));
    std::vector<qsizetype> widths(ConsumptionTable::kColumns, 0);
    // Each column becomes as wide as its longest cell: texts of 5 and 7 characters give 7. A row
    // with too few cells counts as empty there.
    for (const QStringList& cells : table)
        for (int c = 0; c < ConsumptionTable::kColumns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], cells.value(c).size());
    for (const QStringList& cells : table) {
        QStringList padded;
        for (int c = 0; c < ConsumptionTable::kColumns; ++c) {
            const int width = int(widths[size_t(c)]);
            // Numbers are set to the right so that their last digits stand under each other.
            padded << (ConsumptionTable::numeric(c) ? cells.value(c).rightJustified(width)
                                                    : cells.value(c).leftJustified(width));
        }
        out << padded.join(QStringLiteral("  ")).trimmed();
    }
    return out;
}

QJsonObject ConsumptionText::json(int company, const QDate& from, const QDate& to,
                                  const std::vector<ConsumptionRow>& rows) {
    QJsonArray list;
    for (const ConsumptionRow& row : rows) {
        const QStringList cells = ConsumptionTable::cells(row);
        QJsonObject texts;
        const QStringList titles = ConsumptionTable::titles();
        // The column title is the key, so rewording a title also changes what scripts must look
        // up.
        for (int c = 0; c < ConsumptionTable::kColumns; ++c)
            texts.insert(titles[c], cells[c]);
        list.append(QJsonObject{
            {QStringLiteral("placa"), row.plate},
            {QStringLiteral("veiculo"), row.vehicle},
            {QStringLiteral("material"), row.material},
            {QStringLiteral("nomeMaterial"), row.materialName},
            {QStringLiteral("unidade"), ConsumptionTable::unitName(row.unit)},
            {QStringLiteral("abastecimentos"), row.supplies},
            {QStringLiteral("litros"), litres(row.litres)},
            {QStringLiteral("distancia"), row.distance},
            {QStringLiteral("consumoMedio"), orNull(row.average)},
            {QStringLiteral("mediana"), orNull(row.median)},
            {QStringLiteral("avisos"), row.warnings},
            {QStringLiteral("textos"), texts},
        });
    }
    // The dates are day/month/year texts as in the printed form, not ISO dates.
    return {{QStringLiteral("empresa"), company},
            {QStringLiteral("de"), day(from)},
            {QStringLiteral("ate"), day(to)},
            {QStringLiteral("linhas"), list}};
}
