#pragma once

#include "framework/TF_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class QCheckBox;
class QLabel;
class QTabWidget;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DateEdit;
class DbBandedGrid;
class DbLookupCombo;
class SpeedButton;
} // namespace platform::widgets

namespace epta {

class ConsumoTab;
class ParametrosTab;
class TF_IntegracaoEPTADetalhe;

// "Integração EPTA-VDA": the imports of one company within a period and in the chosen states, adding,
// opening and deleting an import, opening the stored copy of its file, and the integration's parameters.
// The import list is the browse form's MainTable; the one detail screen edits the row selected in it.
class TF_IntegracaoEPTA : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_IntegracaoEPTA(QWidget* parent = nullptr);
    ~TF_IntegracaoEPTA() override;

    QWidget* PanelFiltro;
    platform::widgets::DbLookupCombo* cmbEmpresa;
    platform::widgets::DateEdit* edtDataInicial;
    platform::widgets::DateEdit* edtDataFinal;
    QCheckBox* ckbPendentes;
    QCheckBox* ckbImportados;
    QCheckBox* ckbProcessados;
    QCheckBox* ckbCancelados;
    QTabWidget* PageControl1;
    QWidget* tabImportacoes;
    // The integration's settings, product mapping and plate parameters; the detail screen reads them too.
    ParametrosTab* tabParametros;
    // The consumption per plate and material of the company and period filtered by; read when shown.
    ConsumoTab* tabConsumo;
    platform::widgets::DbBandedGrid* cxGridImportacoesDBBandedTableView1;
    platform::widgets::SpeedButton* B_Adiciona;
    platform::widgets::SpeedButton* B_Alterar;
    platform::widgets::SpeedButton* B_Excluir;
    platform::db::Query qryEmpresa;
    platform::db::DataSource* dsEmpresa;
    // The detail screen, created with this one and released with it.
    TF_IntegracaoEPTADetalhe* F_IntegracaoEPTADetalhe = nullptr;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    // On the "Consumo" tab, its listing; elsewhere the import list's.
    void B_PrintClick(QObject* Sender) override;
    void B_AdicionaClick(QObject* Sender);
    void MainTableAfterInsert(platform::db::Query& DataSet);
    void cxGridImportacoesDBBandedTableView1NOME_ARQUIVOPropertiesButtonClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);

    // Writes the stored copy of an import's file to the temporary folder and opens it with its program.
    void abrirArquivoImportado(double idImportacao);

private:
    void reopen(platform::db::Query& query);
    // Fills the consumption tab for the filter, when it is the page shown; `again` rereads it.
    void mostrarConsumo(bool again);
    bool m_consumoStale = true;
};

} // namespace epta
