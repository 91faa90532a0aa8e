/*
 * Holds the state and handlers of one settings widget: three queries kept by value, each with its
 * own UpdateSql beside it and a DataSource pointer, plus the editors, grids and buttons. Handlers
 * come in three shapes: widget events receive the sender as a QObject pointer, query events
 * receive the Query by reference, and cell checks take the displayed value and return a
 * CellValidation. Widgets and queries are public, so other code can reach them without going
 * through accessors.
 */
#pragma once

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/widgets/GridColumn.h"

#include <QVariant>
#include <QWidget>

// Forward declarations are enough for types used here only through pointers; Query and UpdateSql
// are value members, so their full headers have to be included.
class QTabWidget;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbBandedGrid;
class DbEdit;
class DbText;
class SpeedButton;
} // namespace platform::widgets

namespace epta {

// The main screen's "Parâmetros" tab: the settings panel (movement type of the requisitions, folder of
// the EPTA files), then the product mapping and the plate parameters. Its three datasets are the ones
// the detail screen's checks read.
class ParametrosTab : public QWidget {
    Q_OBJECT
public:
    // With a parent, Qt deletes the tab along with it; with the default null parent, the caller
    // has to manage its lifetime.
    explicit ParametrosTab(QWidget* parent = nullptr);
    ~ParametrosTab() override;

    // None of these pointers has a default initialiser, so each must be assigned before a handler
    // or outside code reads it.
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

    // Value members are destroyed in reverse order of declaration, before the QWidget base deletes
    // its remaining children; a child widget's destructor must therefore not touch these queries.
    platform::db::Query qryParametros;
    platform::db::UpdateSql updParametros;
    platform::db::DataSource* dsParametros;
    platform::db::Query qryDeParaProdutos;
    platform::db::UpdateSql updDeParaProdutos;
    platform::db::DataSource* dsDeParaProdutos;
    platform::db::Query qryParametroPlaca;
    platform::db::UpdateSql updParametroPlaca;
    platform::db::DataSource* dsParametroPlaca;

    // Reads the three datasets again; an unsaved edit is dropped.
    void reopen();
    // Brings the product mapping to the front.
    void mostrarDeParaProdutos();

    // These handlers are plain member functions, not declared slots, so they must be connected by
    // member pointer or lambda; SLOT() strings and automatic connection by name won't find them.
    void habilitarEdicaoParametros(bool editavel);
    void btnTipoMovimentacaoREQClick(QObject* Sender);
    void edtTipoMovimentacaoREQExit(QObject* Sender);
    void btnGravarConfiguracaoClick(QObject* Sender);
    void qryParametrosAfterOpen(platform::db::Query& DataSet);
    void qryParametrosAfterInsert(platform::db::Query& DataSet);
    void qryParametrosAfterPost(platform::db::Query& DataSet);
    void qryParametrosAfterScroll(platform::db::Query& DataSet);
    void cxGridDeParaProdutosDBBandedTVCODIGO_MATERIAL_PARAPropertiesButtonClick(QObject* Sender);
    // The value arrives as a const reference, so the outcome can't be passed back through it; it
    // goes in the returned CellValidation.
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
    // Returns void, unlike the cell checks, so a refusal can't be signalled through a return
    // value.
    void qryParametroPlacaBeforePost(platform::db::Query& DataSet);
    void qryParametroPlacaAfterPost(platform::db::Query& DataSet);
    void qryParametroPlacaAfterScroll(platform::db::Query& DataSet);
    void dsParametroPlacaStateChange(QObject* Sender);
    void btnIncluirPlacaClick(QObject* Sender);
    void btnAlterarPlacaClick(QObject* Sender);
    void btnExcluirPlacaClick(QObject* Sender);
};

} // namespace epta
