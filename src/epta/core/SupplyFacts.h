#pragma once

#include "platform/db/Query.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace epta {

// One supply line as the warnings read it.
struct SupplyFacts {
    qint64 item = 0; // ID_IMPORTACAO_DADOS_EPTA_ITEM
    std::optional<double> company, station, tank, pump, nozzle, receipt;
    QDateTime moment; // DATA_ABASTECIMENTO; invalid when empty
    QString plate;    // IDENTIFICACAO_VEICULO without blanks
    std::optional<double> odometer, hourMeter, quantity, unitPrice, total;
    QString product; // IDENTIFICADOR_PRODUTO

    // Row `row` (from 0) of an item dataset, read without moving its current record.
    static SupplyFacts at(const platform::db::Query& items, int row);
    // A line of the supply file as the load will store it (a field that does not read stays empty).
    static SupplyFacts fromLine(const QString& line);
    // The supply's identity (company, station, tank, pump, nozzle, moment, receipt); empty when the line
    // lacks its moment or its receipt and cannot be told apart from another.
    QString identity() const;
};

// Reads supply lines from the rows of an open dataset, its fields looked up once (a long load reads every
// line).
class SupplyFactsReader {
public:
    explicit SupplyFactsReader(const platform::db::Query& rows);
    SupplyFacts at(int row) const;

private:
    const platform::db::Query& m_rows;
    enum Column {
        Item,
        Company,
        Station,
        Tank,
        Pump,
        Nozzle,
        Receipt,
        Moment,
        Plate,
        Odometer,
        HourMeter,
        Quantity,
        UnitPrice,
        Total,
        Product,
        kColumns
    };
    int m_index[kColumns];
};

} // namespace epta
