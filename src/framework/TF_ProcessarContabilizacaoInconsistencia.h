#pragma once

#include "TF_Single_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/BandedReport.h"
#include "shared/InconsistencyScreen.h"

class QLabel;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbGrid;
class SpeedButton;
} // namespace platform::widgets

namespace framework {

// The accounting inconsistency list: the problems the online accounting posting recorded, as the error
// dialog shows them instead of a plain message; "&Imprime" sends them to the printer.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5, public shared::InconsistencyScreen {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QWidget* ToolButton1;
    platform::widgets::SpeedButton* B_Imprime;
    QWidget* cxGrid1;
    platform::widgets::DbGrid* cxGrid1DBTableView1;
    // The footer row under the grid, with the number of rows under the first column.
    QLabel* cxGrid1Footer;
    platform::db::Query Q_Inconsistencia;
    platform::db::DataSource* DS_Inconsistencia;
    // The printed list, over the rows of Q_Inconsistencia.
    platform::report::BandedReport Relatorio;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint();

    // The footer's text for `rows` rows: "Total:" and the count with thousands separated ("Total:1.234").
    static QString totalText(int rows);

    // The error dialog's side.
    int reopenList() override;
    void showModal() override;
    void scheduleDestruction() override;

private:
    void buildReport();
    void updateFooter();
};

} // namespace framework
