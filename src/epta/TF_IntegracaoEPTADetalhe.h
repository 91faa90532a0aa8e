#pragma once

#include "framework/TF_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QColor>
#include <QElapsedTimer>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPlainTextEdit;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbBandedGrid;
class DbText;
class SpeedButton;
} // namespace platform::widgets

namespace epta {

// "Detalhes Integração EPTA-VDA": the detail screen of one import. It shows the import's header (from the
// main screen's import list, which it edits through the detail form), a progress log and the import's supply
// lines, and offers loading a file, validating the lines again, and processing or undoing them.
class TF_IntegracaoEPTADetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_IntegracaoEPTADetalhe(QWidget* parent = nullptr);
    ~TF_IntegracaoEPTADetalhe() override;

    platform::widgets::SpeedButton* B_ValidarErros;
    platform::widgets::SpeedButton* B_Processar;
    platform::widgets::SpeedButton* B_Importar;
    QWidget* Panel1;
    platform::widgets::DbText* txtID;
    platform::widgets::DbText* txtData;
    platform::widgets::DbText* txtArquivo;
    QGroupBox* GroupBoxProgresso;
    QPlainTextEdit* richProgresso;
    QProgressBar* barraProgresso;
    platform::widgets::DbBandedGrid* grdDetalhe;

    // The lines of the import being worked on, each written to the database as soon as it is posted.
    platform::db::Query qryImportacaoItem;
    platform::db::UpdateSql updImportacaoItem;
    platform::db::DataSource* dsImportacaoItem;
    // One row per line of the import that carries a message.
    platform::db::Query qryValidaRegistrosErro;

    // Deletes every line of the current import. Outside state 'P' it warns and stops silently; answers
    // whether the delete ran (a failing delete answers false without showing its error).
    bool apagarRegistrosImportados();
    // Sets the action buttons from the import's state and from whether some line carries a message.
    void atualizarBotoes();
    // Appends a bold line in `colour` to the progress log and lets the screen repaint.
    void adicionarProgresso(const QString& texto, const QColor& cor);
    void limparProgresso();

    void FormShow(QObject* Sender) override;
    // The screen does not close while one of its actions runs (the log lets Esc and clicks through).
    void FormClose(QObject* Sender, CloseAction& Action) override;

    // "&Importar": loads one supply file into the import, then sets the buttons.
    void B_ImportarClick(QObject* Sender);
    void importarArquivo();
    // Checks the current line, writes its message and stores it; answers whether it passed.
    bool validarRegistro();
    // "&Validar Erros": checks every line of the import again.
    void B_ValidarErrosClick(QObject* Sender);
    // "&Processar" / "&Desfazer": the server procedure, then the lines reloaded and the buttons set.
    void B_ProcessarClick(QObject* Sender);
    void processarRegistros();
    // Whether an action of the screen is running (a second one does not start meanwhile).
    bool isBusy() const { return m_busy; }

    static const QColor kVerde;
    static const QColor kVermelho;

private:
    // The main screen's import list, positioned on the import (null while no main screen is open).
    platform::db::Query* importList() const;
    double importId() const;
    void reopenItems();
    void qryImportacaoItemAfterInsert(platform::db::Query& DataSet);
    void qryImportacaoItemAfterPost(platform::db::Query& DataSet);

    void setState(const QString& situacao);
    // Saves the header through the detail form and puts it back into edit.
    void saveHeader();
    bool m_logHasLines = false;
    bool m_busy = false;
    QElapsedTimer m_repaintClock;
    static constexpr int kRepaintIntervalMs = 40;
};

} // namespace epta
