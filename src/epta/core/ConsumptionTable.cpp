/*
 * Turns report rows into display text once, when they are set, and serves that text to Qt's views.
 * setRows() fills two vectors that match index for index, the rows and their cells; data() answers
 * from the cells alone, so neither may change without the other. titles(), cells() and the Column
 * enum share one column order, so a new column has to go into all three and into kColumns.
 */
#include "ConsumptionTable.h"

#include "BrazilianNumber.h"

namespace epta {

ConsumptionTable::ConsumptionTable(QObject* parent) : QAbstractTableModel(parent) {}

// Both vectors are replaced inside the reset, so no view asks for a cell while they differ in
// size.
void ConsumptionTable::setRows(std::vector<ConsumptionRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_cells.clear();
    m_cells.reserve(m_rows.size());
    for (const ConsumptionRow& row : m_rows)
        m_cells.push_back(cells(row));
    endResetModel();
}

QStringList ConsumptionTable::titles() {
    return {QStringLiteral("Placa"),          QStringLiteral("Veículo"), QStringLiteral("Material"),
            QStringLiteral("Abastecimentos"), QStringLiteral("Litros"),  QStringLiteral("Km ou Horas"),
            QStringLiteral("Consumo médio"),  QStringLiteral("Mediana"), QStringLiteral("Avisos")};
}

QString ConsumptionTable::unitName(ConsumptionUnit unit) {
    return unit == ConsumptionUnit::KmPerLitre ? QStringLiteral("km/l") : QStringLiteral("l/h");
}

QStringList ConsumptionTable::cells(const ConsumptionRow& row) {
    const QString unit = unitName(row.unit);
    // An absent value gives an empty cell, not a zero with a unit.
    const auto consumption = [&](const std::optional<double>& value) {
        return value ? BrazilianNumber::format(*value, 2) + QLatin1Char(' ') + unit : QString();
    };
    // Material 12 named Diesel reads "12 - Diesel", and just "12" without a name.
    const QString material = row.materialName.isEmpty()
                                 ? QString::number(row.material)
                                 : QStringLiteral("%1 - %2").arg(row.material).arg(row.materialName);
    // Hours keep a decimal: an hour meter reads tenths.
    const QString distance = row.unit == ConsumptionUnit::KmPerLitre
                                 ? BrazilianNumber::format(row.distance, 0) + QStringLiteral(" km")
                                 : BrazilianNumber::format(row.distance, 1) + QStringLiteral(" h");
    return {row.plate,
            row.vehicle,
            material,
            QString::number(row.supplies),
            BrazilianNumber::format(row.litres, 3),
            distance,
            consumption(row.average),
            consumption(row.median),
            QString::number(row.warnings)};
}

// Relies on the enum's order: the three text columns come first, and everything from
// Abastecimentos (3) on is right-aligned.
bool ConsumptionTable::numeric(int column) {
    return column >= Abastecimentos;
}

// The table is flat: a valid parent is a cell, which has no children.
int ConsumptionTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ConsumptionTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ConsumptionTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_cells.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_cells[size_t(index.row())].value(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (numeric(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant ConsumptionTable::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows get no header text, and a section out of range gives an empty title.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles().value(section);
    return {};
}

} // namespace epta
