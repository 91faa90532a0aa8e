#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::db {
class Query;
}

namespace epta {

// What one load brought in, for the lines that close its log: how many lines, how many with messages and
// with warnings, and the litres and value of each ERP material (products without a material on their own).
class LoadSummary {
public:
    void add(const QString& product, std::optional<double> quantity, std::optional<double> total,
             bool hasMessages, bool hasWarnings);

    int lines() const { return m_lines; }
    int linesWithMessages() const { return m_withMessages; }
    int linesWithWarnings() const { return m_withWarnings; }

    // The summary's log lines, numbers as a Brazilian clerk writes them. `mapping` is the product mapping
    // (qryDeParaProdutos, with CODIGO_MATERIAL_DE, CODIGO_MATERIAL_PARA and DESCRICAO_MATERIAL_PARA); its
    // current record does not move. Null or closed: every product is without a material.
    QStringList lines(const platform::db::Query* mapping) const;

private:
    struct Amount {
        double litres = 0;
        double value = 0;
    };
    int m_lines = 0;
    int m_withMessages = 0;
    int m_withWarnings = 0;
    QMap<QString, Amount> m_byProduct;
};

} // namespace epta
