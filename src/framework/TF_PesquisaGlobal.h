#pragma once

#include "platform/db/Query.h"

#include <QDialog>
#include <QVariant>
#include <QVariantList>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbGrid;
class SpeedButton;
} // namespace platform::widgets

namespace framework {

// The oldest library-wide search dialog, whose caller prepares the statement itself. Created when the library
// starts and reused by every lookup until it is unloaded.
//
//   F_PesquisaGlobal->Query.sql().setText("SELECT ... WHERE NOME LIKE :WordSearch");
//   F_PesquisaGlobal->ResultField = 1;
//   F_PesquisaGlobal->WordSearch = true;
//   const QVariant code = F_PesquisaGlobal->Open();
//   const QVariant name = F_PesquisaGlobal->GetResults(2);
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // Lists the rows of the statement the caller put into Query and answers the `ResultField`-th (1-based)
    // column of the row the user confirms, or null when the user cancels. With `WordSearch` the statement
    // must have a text parameter "WordSearch", which the search box fills.
    QVariant Open();
    // The `index`-th (1-based) column of the row chosen by the last Open; null after a cancel.
    QVariant GetResults(int index) const;

    // Event handlers.
    void FormShow(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void Pesquisar2Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    platform::widgets::SpeedButton* B_OK = nullptr;
    platform::widgets::SpeedButton* B_Cancela = nullptr;

    // Search panel.
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioConteudo = nullptr;
    QRadioButton* RadioIniciado = nullptr;
    QRadioButton* RadioFinalizado = nullptr;
    platform::widgets::SpeedButton* B_Pesquisa = nullptr;

    platform::widgets::DbGrid* DBGrid1 = nullptr;
    platform::db::Query Query;
    platform::db::DataSource* DataSource1 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* N1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    // The search panel's menu.
    QMenu* PopupMenu2 = nullptr;
    QAction* Pesquisar2 = nullptr;

    // Set by the caller before Open.
    int ResultField = 1;
    bool WordSearch = false;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the "WordSearch" parameter from the box and the mode, and reopens the query.
    void search();

    QVariantList m_results;
};

} // namespace framework
