#pragma once

#include "framework/ColumnSearchDialog.h"

namespace framework {

// The library-wide search dialog the integration's lookups use. Created when the library starts and
// reused by every lookup until it is unloaded: the search box's text and the case choice stay from one
// lookup to the next, while every Open starts again with the whole list.
class TF_PesquisaGlobal5 : public ColumnSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Lists the rows of `SQL` and answers the `ResultField`-th (1-based) column of the row the user confirms,
    // or null when the user cancels. `DefaultField` (1-based, counting a ROWID column) and `DefaultOperator`
    // (1-based in ComboBox2) preselect the search; `OrderField` names a column to sort by at first.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    // Event handlers.
    void FormShow(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    void Localizar1Click(QObject* Sender);
    void QueryAfterOpen(platform::db::Query& DataSet);

    QWidget* ToolButton2 = nullptr;
    QWidget* Panel2 = nullptr;
    platform::widgets::SpeedButton* B_Localiza = nullptr;
    platform::widgets::SpeedButton* B_Tabela = nullptr;

    // The operator captions of ComboBox2, in their order.
    static const QStringList operatorItems;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace framework
