#pragma once

#include "ConsumptionReport.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace epta {

// The consumption report as a table: one row per plate and ERP material, its numbers as a Brazilian clerk
// writes them, the unit beside each consumption. The screen's grid, the listing and the command line read
// their texts here, so the three agree.
class ConsumptionTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Placa,
        Veiculo,
        Material,
        Abastecimentos,
        Litros,
        KmOuHoras,
        ConsumoMedio,
        Mediana,
        Avisos
    };
    static constexpr int kColumns = 9;

    explicit ConsumptionTable(QObject* parent = nullptr);

    // Takes a report's rows, in the report's order.
    void setRows(std::vector<ConsumptionRow> rows);
    const std::vector<ConsumptionRow>& rows() const { return m_rows; }

    static QStringList titles();
    // The texts of a row's cells, in the columns' order.
    static QStringList cells(const ConsumptionRow& row);
    // Whether a column holds numbers (right-aligned).
    static bool numeric(int column);
    static QString unitName(ConsumptionUnit unit); // "km/l" or "l/h"

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ConsumptionRow> m_rows;
    std::vector<QStringList> m_cells; // formatted once per report, not per paint
};

} // namespace epta
