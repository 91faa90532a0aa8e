#pragma once

#include "framework/TF_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/widgets/GridColumn.h"

#include <QVariant>

class QCheckBox;
class QLabel;
class QTabWidget;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DateEdit;
class DbBandedGrid;
class DbEdit;
class DbLookupCombo;
class DbText;
class SpeedButton;
} // namespace platform::widgets

namespace epta {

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
    QWidget* tabParametros;
    platform::widgets::DbBandedGrid* cxGridImportacoesDBBandedTableView1;
    platform::widgets::SpeedButton* B_Adiciona;
    platform::widgets::SpeedButton* B_Alterar;
    platform::widgets::SpeedButton* B_Excluir;
    // The "Parâmetros" tab: the settings panel, then the product mapping and the plate parameters.
    QWidget* PanelParametros;
    platform::widgets::DbEdit* edtTipoMovimentacaoREQ;
    platform::widgets::SpeedButton* btnTipoMovimentacaoREQ;
    platform::widgets::DbText* txtTipoMovimentacaoREQ;
    platform::widgets::DbEdit* edtCaminhoArquivo;
    platform::widgets::SpeedButton* btnGravarConfiguracao;
    QTabWidget* PageControl2;
    QWidget* tabDeParaProdutos;
    QWidget* tabPlacas;
    platform::widgets::DbBandedGrid* cxGridDeParaProdutosDBBandedTV;
    platform::widgets::DbBandedGrid* cxGridPlacasDBBandedTV;
    platform::widgets::SpeedButton* btnIncluirPlaca;
    platform::widgets::SpeedButton* btnAlterarPlaca;
    platform::widgets::SpeedButton* btnExcluirPlaca;

    platform::db::Query qryEmpresa;
    platform::db::DataSource* dsEmpresa;
    // The integration's settings, product mapping and plate parameters; the detail screen reads them too.
    platform::db::Query qryParametros;
    platform::db::UpdateSql updParametros;
    platform::db::DataSource* dsParametros;
    platform::db::Query qryDeParaProdutos;
    platform::db::UpdateSql updDeParaProdutos;
    platform::db::DataSource* dsDeParaProdutos;
    platform::db::Query qryParametroPlaca;
    platform::db::UpdateSql updParametroPlaca;
    platform::db::DataSource* dsParametroPlaca;

    // The detail screen, created with this one and released with it.
    TF_IntegracaoEPTADetalhe* F_IntegracaoEPTADetalhe = nullptr;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    void B_AdicionaClick(QObject* Sender);
    void MainTableAfterInsert(platform::db::Query& DataSet);
    void cxGridImportacoesDBBandedTableView1NOME_ARQUIVOPropertiesButtonClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);

    // The parameters.
    void habilitarEdicaoParametros(bool editavel);
    void btnTipoMovimentacaoREQClick(QObject* Sender);
    void edtTipoMovimentacaoREQExit(QObject* Sender);
    void btnGravarConfiguracaoClick(QObject* Sender);
    void qryParametrosAfterOpen(platform::db::Query& DataSet);
    void qryParametrosAfterInsert(platform::db::Query& DataSet);
    void qryParametrosAfterPost(platform::db::Query& DataSet);
    void qryParametrosAfterScroll(platform::db::Query& DataSet);
    void cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesButtonClick(QObject* Sender);
    platform::widgets::CellValidation
    cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesValidate(const QVariant& DisplayValue);
    void qryDeParaProdutosAfterPost(platform::db::Query& DataSet);
    platform::widgets::CellValidation
    cxGridPlacasDBBandedTVPLACAPropertiesValidate(const QVariant& DisplayValue);
    void cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesButtonClick(QObject* Sender);
    platform::widgets::CellValidation
    cxGridPlacasDBBandedTVCODIGO_MATERIALPropertiesValidate(const QVariant& DisplayValue);
    void cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesButtonClick(QObject* Sender);
    platform::widgets::CellValidation
    cxGridPlacasDBBandedTVCODIGO_EQUIPAMENTOPropertiesValidate(const QVariant& DisplayValue);
    void cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesButtonClick(QObject* Sender);
    platform::widgets::CellValidation
    cxGridPlacasDBBandedTVCONTA_CONTABILPropertiesValidate(const QVariant& DisplayValue);
    platform::widgets::CellValidation
    cxGridPlacasDBBandedTVPLACA_PARAPropertiesValidate(const QVariant& DisplayValue);
    void cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesButtonClick(QObject* Sender);
    platform::widgets::CellValidation
    cxGridPlacasDBBandedTVCODIGO_OBJETO_CUSTOPropertiesValidate(const QVariant& DisplayValue);
    void qryParametroPlacaAfterInsert(platform::db::Query& DataSet);
    void qryParametroPlacaBeforePost(platform::db::Query& DataSet);
    void qryParametroPlacaAfterPost(platform::db::Query& DataSet);
    void qryParametroPlacaAfterScroll(platform::db::Query& DataSet);
    void dsParametroPlacaStateChange(QObject* Sender);
    void btnIncluirPlacaClick(QObject* Sender);
    void btnAlterarPlacaClick(QObject* Sender);
    void btnExcluirPlacaClick(QObject* Sender);

    // Writes the stored copy of an import's file to the temporary folder and opens it with its program.
    void abrirArquivoImportado(double idImportacao);

private:
    void reopen(platform::db::Query& query);
    void buildParametros();
    // Puts the current plate row in edit, unless it already is.
    void editarPlaca();
    // The plate validations of the two bands differ only in the written-off vehicles and the fields set.
    platform::widgets::CellValidation validarPlaca(const QVariant& typed, bool destino);
};

} // namespace epta
