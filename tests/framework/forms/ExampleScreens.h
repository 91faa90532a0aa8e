#pragma once

// A real screen on the framework, as a feature would build one: the register of cost objects
// (VELDA_GER.OBJETO_CUSTO) listed in a browse form with a plain grid, and edited in a detail form with
// data edits, a notes box and the list of the cost object's vehicles.

#include "framework/TF_DetailGrid5.h"
#include "framework/TF_EntryGrid5.h"
#include "platform/db/Query.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbEdit;
class DbGrid;
} // namespace platform::widgets

namespace formstest {

class TF_ObjetoCustoDetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ObjetoCustoDetalhe(platform::db::DataSource* source, QWidget* parent = nullptr);

    platform::widgets::DbEdit* edtCodigo;
    platform::widgets::DbEdit* edtDescricao;
    platform::widgets::DbEdit* edtAtivo;
    QPlainTextEdit* mmoObservacao;
    platform::db::Query qryVeiculos;
    platform::db::DataSource* dsVeiculos;
    platform::widgets::DbGrid* grdVeiculos;

    // How often the description's exit check ran, and how often the screen prepared itself for a row.
    int descricaoExits = 0;
    int shows = 0;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    // Refuses an empty description with a warning, as the register's screens do.
    void edtDescricaoExit();
};

class TF_ObjetoCusto : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_ObjetoCusto(QWidget* parent = nullptr);
    ~TF_ObjetoCusto() override;

    QLineEdit* edtPesquisa;
    QPlainTextEdit* mmoNotas;
    platform::widgets::DbGrid* grdObjetos;
    TF_ObjetoCustoDetalhe* F_ObjetoCustoDetalhe;

    int exclusoes = 0;

    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
};

} // namespace formstest
