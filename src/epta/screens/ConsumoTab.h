#pragma once

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <optional>

class QChart;
class QChartView;
class QLabel;
class QTableView;

namespace epta {

class ConsumptionTable;
struct ConsumptionRow;

// "Consumo": the consumption per plate and ERP material of the company and period the main screen filters by,
// the worst first, and the chart of the selected row: each supply's consumption with the median as a line and
// the flagged supplies in red, and below it the litres per day.
class ConsumoTab : public QWidget {
    Q_OBJECT
public:
    explicit ConsumoTab(QWidget* parent = nullptr);

    // Reads the report for `company` from `from` to `to`, unless it was read for them already and `again`
    // is false. The grid and the chart are filled from what was read: nothing is read while painting.
    // `companyName` names the company in the listing, as the main screen's filter shows it.
    void mostrar(int company, const QDate& from, const QDate& to, bool again = false,
                 const QString& companyName = {});

    ConsumptionTable* table() const { return m_table; }
    QTableView* grid() const { return m_grid; }
    QChartView* consumptionChart() const { return m_consumption; }
    QChartView* litresChart() const { return m_litres; }
    // What the listing prints under its title: the company (its code and name) and the period.
    QString periodText() const;
    // Both charts of the selected row as one picture, at twice the screen's size so that it
    // prints sharp; null when no row is selected.
    QImage chartPicture() const;
    // Previews the tab as a listing (Ctrl+P).
    void imprimir();

private:
    void drawRow(int row);
    void drawNothing(const QString& why);

    ConsumptionTable* m_table;
    QTableView* m_grid;
    QLabel* m_caption;
    QChartView* m_consumption;
    QChartView* m_litres;
    struct Shown {
        int company;
        QDate from;
        QDate to;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;
    QString m_companyName;
};

} // namespace epta
