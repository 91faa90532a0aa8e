#pragma once

#include "FormWindow.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;

namespace platform::db {
class DataSource;
}
namespace platform::i18n {
class LanguageTexts;
}
namespace platform::widgets {
class DbBandedGrid;
class DbGrid;
class SpeedButton;
} // namespace platform::widgets

namespace framework {

// The base of every screen that lists the rows of one query and acts on the current row: new, alter, delete,
// locate, filter, print and exit on the tool bar and in the pop-up menu with their short-cuts, the user's
// permission flags switching the commands off, and re-sorting by a click on a column title.
//
// A concrete screen gives MainTable its statement (and UPD_MainTable its statements when it edits through
// it), supplies B_Novo's action, wires its grid's title click to CliqueTitulo or CliqueTituloCxGrid, sets one
// print source, and replaces the handlers below calling the base's first.
//
// Statements that the filter or the title click rewrite end with their own text, then a line holding the
// comment "/* Clausula WHERE */", then a line holding "/* Clausula ORDER BY */" with the ordering after it.
class TF_EntryGrid5 : public FormWindow {
    Q_OBJECT
public:
    // The filter dialog the "&Filtro" command opens, as this form uses it: the criteria list to fill before
    // and read after, the filtering of the caller's query, and whether a criterion set was applied.
    class FilterDialog {
    public:
        virtual ~FilterDialog() = default;
        virtual platform::db::Query& criteria() = 0;
        virtual void Filtro(platform::db::Query& MTable) = 0;
        virtual bool OK() const = 0;
    };
    // The printed listing the "&Imprime" command previews, built from one of the print sources.
    class ListingReport {
    public:
        enum class Source { Grid, TableView, BandedTableView };
        virtual ~ListingReport() = default;
        virtual void CriaRelatorio(platform::widgets::DbGrid& grid, Source kind) = 0;
        virtual void setTitle(const QString& title) = 0;
        // Shows the print preview; returns when it is closed.
        virtual void preview() = 0;
    };
    using FilterDialogFactory = std::function<std::unique_ptr<FilterDialog>(TF_EntryGrid5& owner)>;
    using ListingReportFactory = std::function<std::unique_ptr<ListingReport>(TF_EntryGrid5& owner)>;
    // Where the filter dialog and the listing report plug in when the library starts. Without them the
    // commands keep their enabling and short-cuts and open nothing.
    static void setFilterDialogFactory(FilterDialogFactory factory);
    static void setListingReportFactory(ListingReportFactory factory);

    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* N1;
    QAction* Filtro1;
    QAction* Imprime1;
    QAction* N2;
    QAction* Sair1;
    // The rows the screen lists, with cached updates written by UPD_MainTable.
    platform::db::Query MainTable;
    platform::db::DataSource* DS_MainTable;
    platform::db::UpdateSql UPD_MainTable;
    // The filter criteria last applied in this screen; in memory only, never written anywhere.
    platform::db::Query Q_Criterio_Filtro2;
    platform::db::UpdateSql Upd_Criterio;
    QFrame* Template_Panel1;
    platform::widgets::SpeedButton* B_Novo;
    platform::widgets::SpeedButton* B_Altera;
    platform::widgets::SpeedButton* B_Exclui;
    platform::widgets::SpeedButton* B_Localiza;
    platform::widgets::SpeedButton* B_Pesquisa_Principal;
    platform::widgets::SpeedButton* B_Filtro;
    platform::widgets::SpeedButton* B_Print;
    platform::widgets::SpeedButton* B_Sair;
    QWidget* Template_Separator1;
    QWidget* Template_Separator2;
    QWidget* Template_Separator3;
    platform::i18n::LanguageTexts* siLang_F_EntryGrid5;
    // The filter dialog while it is open.
    FilterDialog* F_FiltroGlobal2 = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Print sources; the first one set is printed.
    platform::widgets::DbGrid* Grid = nullptr;
    platform::widgets::DbGrid* cxGridTV = nullptr;
    platform::widgets::DbBandedGrid* cxGridBandTV = nullptr;

    // The enabling rule of the commands; runs by itself after MainTable opens, posts and deletes.
    void Ativa_Desativa_Botoes();
    // Title-click sorting of a plain grid by the field of `Column`.
    void CliqueTitulo(platform::widgets::DbGrid* grid, int Column);
    // Title-click sorting of a grid view, toggling the direction of the clicked column.
    void CliqueTituloCxGrid(platform::widgets::DbGrid* pGrid, int Column);

    virtual void B_AlteraClick(QObject* Sender);
    virtual void B_ExcluiClick(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void B_FiltroClick(QObject* Sender);
    virtual void B_PrintClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    // The menu items Novo1, Altera1, Exclui1, Filtro1, Imprime1 and Sair1 press their buttons.

    void FormCreate(QObject* Sender) override;
    virtual void FormShow(QObject* Sender);
    virtual void FormClose(QObject* Sender, CloseAction& Action);
    void FormDestroy(QObject* Sender) override;
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

    void MainTableAfterOpen(platform::db::Query& DataSet);
    void MainTableAfterPost(platform::db::Query& DataSet);
    void MainTableAfterDelete(platform::db::Query& DataSet);

    // Empties `target`, then appends every row of `source` field by field in column order.
    static void copyCriteria(platform::db::Query& source, platform::db::Query& target);
};

} // namespace framework
