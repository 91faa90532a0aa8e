#pragma once

#include "framework/ColumnSearchDialog.h"

namespace framework {

// An earlier form of the library-wide search dialog. Created when the library starts and reused by every
// lookup until it is unloaded. Unlike its successor it never confirms a single match by itself, shows a
// ROWID column like any other and keeps its search button always enabled.
class TF_PesquisaGlobal2 : public ColumnSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // Lists the rows of `SQL` and answers the `ResultField`-th (1-based) column of the row the user confirms,
    // or null when the user cancels. `DefaultField` and `DefaultOperator` (1-based) preselect the search.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // Event handlers.
    void FormShow(QObject* Sender) override;
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    void Localizar1Click(QObject* Sender);
    void DBGrid1KeyPress(QObject* Sender, QChar& Key);

    // Search panel: the button beside the boxes.
    platform::widgets::SpeedButton* B_Pesquisa = nullptr;

    // The operator captions of ComboBox2, in their order.
    static const QStringList operatorItems;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace framework
