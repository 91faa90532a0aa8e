#pragma once

#include "framework/SearchClauses.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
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

// The library-wide search dialog the integration's lookups use. Created when the library starts and
// reused by every lookup until it is unloaded: the search box's text and the case choice stay from one
// lookup to the next, while every Open starts again with the whole list.
class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Lists the rows of `SQL` and answers the `ResultField`-th (1-based) column of the row the user confirms,
    // or null when the user cancels. `DefaultField` (1-based, counting a ROWID column) and `DefaultOperator`
    // (1-based in ComboBox2) preselect the search; `OrderField` names a column to sort by at first.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    // Event handlers.
    void FormShow(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);
    void QueryAfterOpen(platform::db::Query& DataSet);

    // Tool-bar strip.
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    platform::widgets::SpeedButton* B_OK = nullptr;
    platform::widgets::SpeedButton* B_Cancela = nullptr;
    QWidget* ToolButton2 = nullptr;
    QWidget* Panel2 = nullptr;
    platform::widgets::SpeedButton* B_Localiza = nullptr;
    platform::widgets::SpeedButton* B_Tabela = nullptr;

    // Search panel.
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;

    platform::widgets::DbGrid* DBGrid1 = nullptr;
    platform::db::Query Query;
    platform::db::DataSource* DataSource1 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* N1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;

    // Read only by the plain dialog; kept here for callers written against all three.
    int ResultField = 0;
    bool WordSearch = false;
    // Style of the current display: 1 word search, 0 single list.
    int Tag = 0;

    // The operator captions of ComboBox2, in their order.
    static const QStringList operatorItems;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchClauses::CaseMode caseMode() const;
    void searchThenGoToGrid(QObject* Sender);

    // The tool-bar slot of B_Localiza, shown and hidden with the style.
    QAction* m_localizaSlot = nullptr;
    // The query's own column names, the only ones a search may name.
    QStringList m_columns;
    int m_resultField = 1;
};

} // namespace framework
