#pragma once

#include "ImportContext.h"
#include "epta/core/ImportState.h"
#include "framework/TF_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbBandedGrid;
class DbText;
class SpeedButton;
} // namespace platform::widgets

namespace epta {

class DetailScreenDialogue;
class ImportListHeader;
class ImportSession;
class ProgressLog;

// "Detalhes Integração EPTA-VDA": the detail screen of one import. It shows the import's header (from the
// main screen's import list, which it edits through the detail form), a progress log and the import's supply
// lines, and offers loading a file, validating the lines again, and processing or undoing them. What each
// action does to the import is an ImportSession's; the screen chooses the file, answers the session's
// questions with its message boxes, shows its log and sets its buttons.
class TF_IntegracaoEPTADetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    // `context`: the main screen's datasets this screen works on; they outlive it.
    explicit TF_IntegracaoEPTADetalhe(const ImportContext& context, QWidget* parent = nullptr);
    ~TF_IntegracaoEPTADetalhe() override;

    platform::widgets::SpeedButton* B_ValidarErros;
    platform::widgets::SpeedButton* B_Processar;
    platform::widgets::SpeedButton* B_Importar;
    QWidget* Panel1;
    platform::widgets::DbText* txtID;
    platform::widgets::DbText* txtData;
    platform::widgets::DbText* txtArquivo;
    QGroupBox* GroupBoxProgresso;
    ProgressLog* richProgresso;
    QProgressBar* barraProgresso;
    platform::widgets::DbBandedGrid* grdDetalhe;

    // The lines of the import being worked on, each written to the database as soon as it is posted.
    platform::db::Query qryImportacaoItem;
    platform::db::UpdateSql updImportacaoItem;
    platform::db::DataSource* dsImportacaoItem;
    // One row per line of the import that carries a message.
    platform::db::Query qryValidaRegistrosErro;

    // Deletes every line of the current import. Outside the pending state it warns and stops silently;
    // answers whether the delete ran. A delete the database refuses answers false and hands its error to
    // `falha`, for the caller to report where its user looks (the log, the error dialog).
    bool apagarRegistrosImportados(std::exception_ptr& falha);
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
    // "&Processar" / "&Desfazer": processes the import or undoes its processing, as its state offers; then
    // the lines are reloaded and the buttons set.
    void B_ProcessarClick(QObject* Sender);
    void processarRegistros();
    // The session the screen's actions run on (a benchmark sets its options).
    ImportSession& session() { return *m_session; }
    // Whether an action of the screen is running (a second one does not start meanwhile).
    bool isBusy() const { return m_busy; }

    // The warnings of the import's lines, by item key, as the last opening, load or validation found them.
    const QHash<qint64, QStringList>& avisos() const;
    // The same for a program that drives the screen by its meta-object: item key (as text) -> warnings.
    Q_INVOKABLE QVariantMap warningsByItem() const;
    // The tool-tip of a row of the item grid: its messages, then its warnings, one a line; empty for a
    // row that carries neither.
    QString rowToolTip(int row) const;

    static const QColor kVerde;
    static const QColor kVermelho;
    static const QColor kLaranja;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main screen's import list, positioned on the import (this form's own while none was given).
    platform::db::Query* importList() const;
    double importId() const;
    // The stored state, taken as processed while a line of the import carries a requisition.
    ImportState state() const;
    void reopenItems();

    // Looks for the warnings of every line of the import.
    void atualizarAvisos();
    // The item key of a row of the item dataset.
    qint64 itemAt(int row) const;

    ImportContext m_context;
    bool m_busy = false;
    // The import as the session works on it: the import list's row, answered by this screen.
    std::unique_ptr<ImportListHeader> m_header;
    std::unique_ptr<DetailScreenDialogue> m_dialogue;
    std::unique_ptr<ImportSession> m_session;
};

} // namespace epta
