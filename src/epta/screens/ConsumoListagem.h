#pragma once

#include "framework/TF_Listagem5.h"

#include <QImage>
#include <vector>

namespace epta {

struct ConsumptionRow;

// The "Consumo" tab printed: the base listing's header and footer, the chart of the selected plate as a
// picture under the title of the first page, then one line per plate and material with the grid's columns.
// The columns are as wide as their widest text; when they outgrow a portrait page the page turns.
class ConsumoListagem : public framework::TF_Listagem5 {
public:
    static const QString QRLabelPeriodo;
    static const QString QRImageGrafico;
    static const QString QRLabelGrafico;

    // `chart` may be null (no row selected): the first page then has no picture. `chartCaption` names what
    // the chart shows.
    ConsumoListagem(const std::vector<ConsumptionRow>& rows, const QString& period, const QImage& chart,
                    const QString& chartCaption = {});

private:
    void addColumns();
    std::vector<QStringList> m_cells;
    double m_headerHeight = 0;
    int m_headersPrinted = 0;
};

} // namespace epta
