#pragma once

#include "framework/SearchDialog.h"

#include <QVariantList>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace framework {

// The oldest library-wide search dialog, whose caller prepares the statement itself. Created when the library
// starts and reused by every lookup until it is unloaded.
//
//   F_PesquisaGlobal->Query.sql().setText("SELECT ... WHERE NOME LIKE :WordSearch");
//   F_PesquisaGlobal->ResultField = 1;
//   F_PesquisaGlobal->WordSearch = true;
//   const QVariant code = F_PesquisaGlobal->Open();
//   const QVariant name = F_PesquisaGlobal->GetResults(2);
class TF_PesquisaGlobal : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // Lists the rows of the statement the caller put into Query and answers the `ResultField`-th (1-based)
    // column of the row the user confirms, or null when the user cancels. With `WordSearch` the statement
    // must have a text parameter "WordSearch", which the search box fills.
    QVariant Open();
    // The `index`-th (1-based) column of the row chosen by the last Open; null after a cancel.
    QVariant GetResults(int index) const;

    // Event handlers.
    void FormShow(QObject* Sender) override;
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    void Pesquisar2Click(QObject* Sender);
    // Flips between ascending and descending order by the clicked column, rewriting the statement's own
    // "where" and "order by".
    void DBGrid1TitleClick(int Column) override;

    // Search panel.
    QLabel* Label1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioConteudo = nullptr;
    QRadioButton* RadioIniciado = nullptr;
    QRadioButton* RadioFinalizado = nullptr;
    platform::widgets::SpeedButton* B_Pesquisa = nullptr;

    // The search panel's menu item.
    QAction* Pesquisar2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the "WordSearch" parameter from the box and the mode, and reopens the query.
    void search();

    QVariantList m_results;
};

} // namespace framework
