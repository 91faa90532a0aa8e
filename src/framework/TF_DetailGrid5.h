#pragma once

#include "FormWindow.h"

#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QAction;
class QMenu;

namespace platform::db {
class Query;
}
namespace platform::i18n {
class LanguageTexts;
}
namespace platform::widgets {
class DbGrid;
class SpeedButton;
} // namespace platform::widgets

namespace framework {

// What a read-only display changed on one control, so that it can be undone; slot 0 of the record keeps the
// form's parked show handler instead.
struct TSavedObject {
    QPointer<QObject> component;
    QString className; // the control's exact class, which decides how it is restored
    bool enabled = false;
    bool readOnly = false;
    std::function<void(QObject*)> showHandler;
};

// The base of every screen that edits one row of a browse screen's query. The browse screen hands its query
// over (NovoRegistro, AlteraRegistro, ConsultaRegistro, ExcluiRegistro); the form puts it into insert or edit
// state and shows itself modally. Saving and deleting run inside a transaction of the shared connection and
// apply the query's cached updates. A user whose flags forbid updates sees the record read-only.
//
// A concrete screen binds its data controls to the adopted query, gives the form its caption, may set
// OnCommit to do its own work inside the transaction, and calls the base's handlers first in its own.
class TF_DetailGrid5 : public FormWindow {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    static constexpr int kSavedSlots = 513;

    platform::widgets::SpeedButton* B_Novo;
    platform::widgets::SpeedButton* B_Grava;
    platform::widgets::SpeedButton* B_Sair;
    QWidget* Template_Separator1;
    QWidget* Template_Separator2;
    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Grava1;
    QAction* N1;
    QAction* Sair1;
    // A spare menu for a detail grid of a concrete screen; it has no actions here and is attached nowhere,
    // so its short-cuts do not compete with PopupMenu1's until a screen puts it on its grid.
    QMenu* PopupMenu2;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;
    platform::i18n::LanguageTexts* siLang_F_DetailGrid5;

    std::array<TSavedObject, kSavedSlots> SavedObjects;
    // Slots in use, slot 0 included; 0 when nothing is recorded.
    int SavedObjectsCount = 0;
    // Set before a modal display that must be read-only; consumed when the form is activated.
    bool SaveObjectsNow = false;
    // The caller's query being edited; never owned.
    platform::db::Query* MainTable = nullptr;
    QWidget* FirstTabField = nullptr;
    // Called inside the saving (false) or deleting (true) transaction, after the cached updates are applied
    // and before the commit.
    std::function<void(bool)> OnCommit;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // The calling contract of a browse screen.
    void NovoRegistro(platform::db::Query& MTable);
    void AlteraRegistro(platform::db::Query& MTable);
    void ExcluiRegistro(platform::db::Query& MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(platform::db::Query& MTable);
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    // Writes the focused control's pending text and runs its exit handler exactly once.
    void ExecutaOnExit();
    // Title-click sorting of a plain grid, as in the browse form.
    void CliqueTitulo(platform::widgets::DbGrid* grid, int Column);

    virtual void B_NovoClick(QObject* Sender);
    virtual void B_GravaClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    // The menu items Novo1, Grava1 and Sair1 press their buttons.

    void FormCreate(QObject* Sender) override;
    virtual void FormShow(QObject* Sender);
    virtual void FormActivate(QObject* Sender);
    virtual void FormClose(QObject* Sender, CloseAction& Action);
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

private:
    void readFlags();
    // Runs `change`, applies the cached updates and calls OnCommit(`deleting`) inside a transaction of the
    // shared connection (started when none is in progress, committed when one is); on failure rolls back,
    // runs `recover` and passes the error on. After success the applied changes are cleared.
    void applyInTransaction(bool deleting, const std::function<void()>& change,
                            const std::function<void()>& recover);
    void undoReadOnlyDisplay();
    void readOnlyDisplay();
    // Records `component` in the next free slot unless it is recorded already; false when no slot is left.
    bool record(QObject* component, bool readOnly);
    void cancelPendingRow();
    void setNewRecordEnabled(bool enabled);
};

} // namespace framework
