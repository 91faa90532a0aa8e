/*
 * Lets a user insert, change, view or delete one row of a query that the caller lends, which
 * MainTable points to. NovoRegistro and AlteraRegistro read the permission flags, put the row into
 * insert or edit state and block in exec() until the form closes. The save buttons first flush the
 * focused control through ExecutaOnExit, then post through Grava; an exception from either skips
 * the steps after it, such as closing. Saving and deleting share applyInTransaction. A read-only
 * display is set up on activation and recorded in SavedObjects, and the next NovoRegistro that may
 * insert undoes it.
 */
#include "TF_DetailGrid5.h"

#include "MenuItems.h"
#include "PermissionFlags.h"
#include "TitleSorting.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/i18n/LanguageTexts.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "shared/SharedRoutines.h"
#include "shared/TDataModule_Library.h"

#include <QAction>
#include <QMenu>

namespace framework {

using platform::db::Query;
using platform::widgets::DbEdit;
using platform::widgets::DbGrid;
using platform::widgets::guarded;
using platform::widgets::MessageBoxes;
using platform::widgets::SpeedButton;

namespace {

// An action counts as a menu item when at least one QMenu holds it. One that sits only on a tool
// bar or a plain widget does not, so a read-only display leaves it alone. Separators in a menu
// count too.
bool isMenuItem(const QObject* object) {
    // Comparing meta-objects accepts exactly QAction, where qobject_cast would also let subclasses
    // through.
    if (object->metaObject() != &QAction::staticMetaObject)
        return false;
    for (const QObject* holder : static_cast<const QAction*>(object)->associatedObjects())
        if (qobject_cast<const QMenu*>(holder))
            return true;
    return false;
}

// Matches the exact class, because undoReadOnlyDisplay later picks its cast by comparing the
// stored class name with this one. A subclass accepted here would be switched off and then match
// no branch when it is restored.
bool isSpeedButton(const QObject* object) {
    return object->metaObject() == &SpeedButton::staticMetaObject;
}

bool isPlainGrid(const QObject* object) {
    return object->metaObject() == &DbGrid::staticMetaObject;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : FormWindow(parent) {
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowTitle(QStringLiteral("F_DetailGrid5"));
    // With CustomizeWindowHint just the title-bar parts named here appear, so there is a minimize
    // and a close button but no maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    buildToolBarStrip();
    using P = SpeedButton::Picture;
    Template_Separator1 = addToolBarGap(QStringLiteral("Template_Separator1"), 5);
    B_Novo = addToolBarButton(QStringLiteral("B_Novo"), QString(), int(P::New));
    B_Grava = addToolBarButton(QStringLiteral("B_Grava"), QString(), int(P::Save));
    Template_Separator2 = addToolBarDivider(QStringLiteral("Template_Separator2"));
    B_Sair = addToolBarButton(QStringLiteral("B_Sair"), QString(), int(P::Close));
    B_Novo->setHint(QStringLiteral("Gravar e inserir um registro"));
    B_Grava->setHint(QStringLiteral("Gravar e fechar a tela"));
    B_Sair->setHint(QStringLiteral("Fechar a janela"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = MenuItems::add(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                           QKeySequence(Qt::Key_Insert));
    Grava1 = MenuItems::add(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                            QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = MenuItems::separator(PopupMenu1, QStringLiteral("N1"));
    Sair1 = MenuItems::add(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                           QKeySequence(Qt::Key_Escape));
    // Adding the actions to the window makes their short-cuts work without the menu being open.
    // The actions of PopupMenu2 must stay out: Adiciona1 also uses Insert, and Qt fires neither of
    // two live actions that share a key.
    addActions({Novo1, Grava1, Sair1});
    MenuItems::popupOn(this, PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = MenuItems::add(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                               QKeySequence(Qt::Key_Insert));
    Modifica1 = MenuItems::add(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                               QKeySequence(Qt::Key_Return));
    Exclui1 = MenuItems::add(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                             QKeySequence(Qt::CTRL | Qt::Key_Delete));

    siLang_F_DetailGrid5 = new platform::i18n::LanguageTexts(this);
    siLang_F_DetailGrid5->setObjectName(QStringLiteral("siLang_F_DetailGrid5"));
    siLang_F_DetailGrid5->addProperty(
        B_Novo, "text", {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")});
    siLang_F_DetailGrid5->addProperty(B_Grava, "text", {QStringLiteral("&Grava")});
    siLang_F_DetailGrid5->addProperty(
        B_Sair, "text", {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    siLang_F_DetailGrid5->addProperty(
        Adiciona1, "text", {QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")});
    siLang_F_DetailGrid5->addProperty(
        Exclui1, "text", {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")});
    siLang_F_DetailGrid5->addString(QStringLiteral("IDS_0"), {QStringLiteral("Deseja excluir registro?"),
                                                              QStringLiteral("Desea borrar el registro?"),
                                                              QStringLiteral("Do you delete record?")});
    siLang_F_DetailGrid5->addString(QStringLiteral("IDS_1"),
                                    {QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                     QStringLiteral("Desea gravar el registro?"),
                                     QStringLiteral("Do you save record?")});
    // The dispatcher belongs to the data module, so a form built without that module keeps its
    // texts unconnected.
    if (shared::DataModule_Library)
        siLang_F_DetailGrid5->setDispatcher(&shared::DataModule_Library->siLangDispatcher_Main);

    connect(B_Novo, &QAbstractButton::clicked, this,
            [this] { guarded(this, [this] { B_NovoClick(B_Novo); }); });
    connect(B_Grava, &QAbstractButton::clicked, this,
            [this] { guarded(this, [this] { B_GravaClick(B_Grava); }); });
    connect(B_Sair, &QAbstractButton::clicked, this,
            [this] { guarded(this, [this] { B_SairClick(B_Sair); }); });
    MenuItems::attach(Novo1, B_Novo);
    MenuItems::attach(Grava1, B_Grava);
    MenuItems::attach(Sair1, B_Sair);

    // The handlers are members called through lambdas, so a screen's override runs, being looked
    // up at call time. OnShow is also changed at run time: a read-only display empties it and
    // parks the function in slot 0.
    OnShow = [this](QObject* Sender) { FormShow(Sender); };
    OnActivate = [this](QObject* Sender) { FormActivate(Sender); };
    OnClose = [this](QObject* Sender, CloseAction& Action) { FormClose(Sender, Action); };
    OnKeyPress = [this](QObject* Sender, QChar& Key) { FormKeyPress(Sender, Key); };

    setBorderStyle(BorderStyle::Single);
    setClientSize(525, 347);
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::readFlags() {
    const PermissionFlags flags = PermissionFlags::read();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
}

// The button and its menu item hold separate enabled states, so both are set; otherwise Insert
// could stay live beside a grey button.
void TF_DetailGrid5::setNewRecordEnabled(bool enabled) {
    B_Novo->setEnabled(enabled);
    Novo1->setEnabled(enabled);
}

void TF_DetailGrid5::cancelPendingRow() {
    // Whatever was typed and not saved ends with the display.
    if (MainTable && MainTable->isEditing())
        MainTable->cancel();
}

// Returns without showing anything when the user may not insert. In that case an earlier read-only
// display also stays as it is.
void TF_DetailGrid5::NovoRegistro(Query& MTable) {
    MainTable = &MTable;
    readFlags();
    if (NO_Insert)
        return;
    // Must come before the count is reset: the undo walks SavedObjectsCount slots, so with a count
    // of 0 it would restore nothing.
    undoReadOnlyDisplay();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
    setNewRecordEnabled(true);
    Novo();
    exec();
    cancelPendingRow();
}

// The row goes into edit state even when NO_Update is set. The read-only look then comes from
// SaveObjectsNow, which FormActivate acts on, and cancelPendingRow ends the edit once the form has
// closed.
void TF_DetailGrid5::AlteraRegistro(Query& MTable) {
    MainTable = &MTable;
    readFlags();
    // An earlier read-only display leaves OnShow empty and its function in slot 0. Taking it back
    // lets the screen prepare itself on this showing too.
    if (!OnShow)
        OnShow = SavedObjects[0].showHandler;
    SaveObjectsNow = NO_Update;
    setNewRecordEnabled(!NO_Insert);
    Altera();
    exec();
    cancelPendingRow();
}

// Retorno is the answer used when no question is asked: with Pergunta false, mrYes deletes at once
// and any other value does nothing. With Pergunta true the value passed in is overwritten by the
// user's choice.
void TF_DetailGrid5::ExcluiRegistro(Query& MTable, bool Pergunta, int Retorno) {
    readFlags();
    if (NO_Delete)
        return;
    if (Pergunta)
        Retorno = MessageBoxes::confirm(siLang_F_DetailGrid5->string(QStringLiteral("IDS_0")),
                                        {platform::widgets::mrYes, platform::widgets::mrNo});
    if (Retorno != platform::widgets::mrYes)
        return;
    // MainTable is adopted once the deletion is certain, and before applyInTransaction, which
    // dereferences it. If the deletion fails, Cancela cancels the cached updates before the error
    // goes on to the caller.
    MainTable = &MTable;
    applyInTransaction(
        true, [this] { MainTable->deleteRecord(); }, [this] { Cancela(); });
}

// Shows the row without calling Novo or Altera, so this method starts no edit. The permission
// flags are not read here either and keep the values of the last call that did.
void TF_DetailGrid5::ConsultaRegistro(Query& MTable) {
    MainTable = &MTable;
    // The four states are saved one by one, since a button and its menu item may differ, and are
    // put back as they were instead of simply being enabled.
    const bool grava = B_Grava->isEnabled();
    const bool novo = B_Novo->isEnabled();
    const bool grava1 = Grava1->isEnabled();
    const bool novo1 = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    exec();
    B_Grava->setEnabled(grava);
    B_Novo->setEnabled(novo);
    Grava1->setEnabled(grava1);
    Novo1->setEnabled(novo1);
}

void TF_DetailGrid5::Novo() {
    if (MainTable)
        MainTable->append();
}

void TF_DetailGrid5::Altera() {
    if (MainTable)
        MainTable->edit();
}

// A failed save leaves by exception after the recovery step, so callers must not expect the lines
// after Grava to run in that case.
void TF_DetailGrid5::Grava() {
    if (!MainTable)
        return;
    applyInTransaction(
        false, [this] { MainTable->post(); },
        [this] {
            // The row goes back into edit with what the user typed, so it can be corrected and saved again.
            // If even that fails, the save's own error is still the one the user has to see.
            try {
                Altera();
            } catch (...) {
            }
        });
}

// MainTable must be set, as it is used without a test. The order matters: the change reaches the
// query's cache, applyUpdates sends it to the database, and OnCommit then works in the same
// transaction, so an error in any of them undoes the whole.
void TF_DetailGrid5::applyInTransaction(bool deleting, const std::function<void()>& change,
                                        const std::function<void()>& recover) {
    platform::db::Database& db = MainTable->database();
    try {
        if (!db.inTransaction())
            db.startTransaction();
        change();
        MainTable->applyUpdates();
        if (OnCommit)
            OnCommit(deleting);
        // Asked again because OnCommit may have ended the transaction itself.
        if (db.inTransaction())
            db.commit();
    } catch (...) {
        // If startTransaction itself failed there is nothing to roll back. The rollback comes
        // before recover, so the query is put right after the database has been.
        if (db.inTransaction())
            db.rollback();
        recover();
        throw;
    }
    // The cached changes are cleared after the commit has succeeded. Clearing them earlier would
    // leave a failed save with nothing to apply again.
    MainTable->commitUpdates();
}

void TF_DetailGrid5::Cancela() {
    if (MainTable)
        MainTable->cancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit() {
    QWidget* control = focusedControl();
    if (!control)
        return;
    // The exit handler may destroy the control. The guarded pointer turns null then, and restore
    // leaves both the handler and the focus alone.
    QPointer<QWidget> alive(control);
    auto* edit = qobject_cast<DbEdit*>(control);
    // Leaving the control would run its exit handler; it is run below, once, where its error can stop the
    // save.
    std::function<void()> handler;
    if (edit) {
        handler = std::move(edit->onExit);
        edit->onExit = nullptr;
    }
    // Runs on success and on failure alike. The handler is put back before the focus, so the next
    // time the user leaves the control it runs as usual.
    const auto restore = [&] {
        if (!alive)
            return;
        if (edit)
            edit->onExit = handler;
        if (canFocus(control))
            control->setFocus();
    };
    try {
        // Has to be read before the focus is cleared, since afterwards it would be false in every
        // case.
        const bool hadFocus = control->hasFocus();
        clearControlFocus();
        // Outside the active window no focus-out arrives; the edit writes its text here instead.
        if (edit && !hadFocus)
            edit->updateRecord();
        // Runs after the text has been written, so it sees the new value. For a control that is
        // not a DbEdit the handler is empty, and clearing the focus is all that happens.
        if (handler)
            handler();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TF_DetailGrid5::CliqueTitulo(DbGrid* grid, int Column) {
    TitleSorting::sortPlain(grid, Column);
}

// Saves the current row and goes on to a new one without closing. If the exit handler or the save
// throws, Novo is not reached and the user stays on the row that needs correcting.
void TF_DetailGrid5::B_NovoClick(QObject*) {
    if (NO_Insert)
        return;
    ExecutaOnExit();
    Grava();
    Novo();
    // The screen prepares itself for the next new row as when it was shown.
    if (OnShow)
        OnShow(this);
}

// An error in either of the first two steps skips close(), so the form stays open with what was
// typed.
void TF_DetailGrid5::B_GravaClick(QObject*) {
    ExecutaOnExit();
    Grava();
    close();
}

// Unsaved changes are not looked at here; closing leads to FormClose, which asks about them.
void TF_DetailGrid5::B_SairClick(QObject*) {
    close();
}

void TF_DetailGrid5::FormCreate(QObject*) {
    // The screen is complete here, so the control it designed to have the focus exists. What its owner set
    // before the first showing stays.
    if (!OnCommit)
        OnCommit = [](bool) {};
    if (!FirstTabField)
        FirstTabField = ActiveControl;
}

// Also runs from B_NovoClick through OnShow, which brings the focus back to the first field for
// each further new row.
void TF_DetailGrid5::FormShow(QObject*) {
    if (canFocus(FirstTabField))
        FirstTabField->setFocus();
}

// readOnlyDisplay clears the flag, so coming back to the window later does not repeat the work.
void TF_DetailGrid5::FormActivate(QObject*) {
    if (SaveObjectsNow)
        readOnlyDisplay();
}

// Without a query, or with updates forbidden, the form closes without a question.
void TF_DetailGrid5::FormClose(QObject*, CloseAction& Action) {
    if (!MainTable || NO_Update)
        return;
    // Text still in the focused control has to reach the record first, or the test for changes
    // below would miss it. An error from the exit handler leaves before the question is asked.
    if (MainTable->isEditing())
        ExecutaOnExit();
    // The question needs cached updates, plus either updates already pending or a record that
    // RegistroAlterado reports as changed.
    if (!MainTable->cachedUpdates() || !(MainTable->updatesPending() || shared::RegistroAlterado(MainTable)))
        return;
    const int answer = MessageBoxes::confirm(
        siLang_F_DetailGrid5->string(QStringLiteral("IDS_1")),
        {platform::widgets::mrYes, platform::widgets::mrNo, platform::widgets::mrCancel});
    switch (answer) {
    case platform::widgets::mrYes:
        Grava(); // a failure keeps the form open, its error shown
        break;
    case platform::widgets::mrNo:
        Cancela();
        break;
    // Any answer but yes or no, mrCancel among them, keeps the form open and the data untouched.
    default:
        Action = CloseAction::None;
        break;
    }
}

void TF_DetailGrid5::FormKeyPress(QObject*, QChar& Key) {
    applyEnterRule(Key, true);
}

// The search starts at 1 because slot 0 belongs to the form. A control found there returns true
// with its first recorded state kept, and the readOnly passed in is ignored.
bool TF_DetailGrid5::record(QObject* component, bool readOnly) {
    for (int i = 1; i < SavedObjectsCount; ++i)
        if (SavedObjects[size_t(i)].component == component)
            return true;
    // Controls use slots 1 to 512: a count of 512 still allows index 512 and becomes 513, and the
    // next control is refused.
    if (SavedObjectsCount >= kSavedSlots)
        return false;
    // readOnlyDisplay has already raised the count to 1, so the first control lands in slot 1.
    TSavedObject& slot = SavedObjects[size_t(SavedObjectsCount++)];
    slot.component = component;
    slot.className = QString::fromLatin1(component->metaObject()->className());
    // Read through the property system because widgets and actions both have an "enabled" property
    // but share no base class that offers it.
    slot.enabled = component->property("enabled").toBool();
    slot.readOnly = readOnly;
    slot.showHandler = nullptr;
    return true;
}

// Two read-only displays without a NovoRegistro between them keep the FIRST record. The states recorded then
// are the ones the screen was built with; recording again would store the
// disabled states the first display set, and the next NovoRegistro would leave a user who may insert with
// dead buttons. So a control already recorded is only switched off again, and only a control not yet recorded
// (one a screen created in between) takes a new slot.
//
// The record holds 512 controls. A control beyond that is still switched off, since what the user may not do
// must stay impossible, but it is not recorded, so NovoRegistro cannot switch it back on; a screen that size
// is not built.
void TF_DetailGrid5::readOnlyDisplay() {
    // On a second display OnShow may already be empty. Storing it then would lose the parked
    // function, so slot 0 is overwritten on the first display or when there is a function to keep.
    if (SavedObjectsCount == 0 || OnShow)
        SavedObjects[0].showHandler = OnShow;
    SavedObjects[0].component = this;
    SavedObjects[0].className = QString::fromLatin1(metaObject()->className());
    OnShow = nullptr;
    // Reserves slot 0 before record hands out the next free one.
    if (SavedObjectsCount == 0)
        SavedObjectsCount = 1;
    // The form's own commands first, then whatever the screen built on it added, as they were created.
    QList<QObject*> components{B_Novo, B_Grava, B_Sair,    Novo1,     Grava1,
                               N1,     Sair1,   Adiciona1, Modifica1, Exclui1};
    // The search goes through all levels of children and finds the form's own commands again, so
    // those already listed are skipped.
    for (QObject* component : findChildren<QObject*>())
        if (!components.contains(component))
            components << component;
    for (QObject* component : std::as_const(components)) {
        if (isSpeedButton(component)) {
            // B_Sair, and Sair1 further down, stay enabled so that the user can leave a read-only
            // screen.
            if (component == B_Sair)
                continue;
            record(component, false);
            static_cast<SpeedButton*>(component)->setEnabled(false);
        } else if (isMenuItem(component)) {
            if (component == Sair1)
                continue;
            record(component, false);
            static_cast<QAction*>(component)->setEnabled(false);
        } else if (isPlainGrid(component)) {
            auto* grid = static_cast<DbGrid*>(component);
            // The grid's own setting is recorded before it is changed, so a grid that was
            // read-only by design remains so after the undo.
            record(component, grid->isReadOnly());
            grid->setReadOnly(true);
        }
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid5::undoReadOnlyDisplay() {
    const QString speedButton = QString::fromLatin1(SpeedButton::staticMetaObject.className());
    const QString menuItemClass = QString::fromLatin1(QAction::staticMetaObject.className());
    const QString plainGrid = QString::fromLatin1(DbGrid::staticMetaObject.className());
    // With nothing recorded the loop does not run and OnShow keeps its present function. Otherwise
    // slot 0 gives back the show handler and the later slots give back the controls.
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& slot = SavedObjects[size_t(i)];
        if (i == 0) {
            OnShow = slot.showHandler;
        } else if (slot.component) {
            // The static casts are valid because a control was recorded after its exact class had
            // been checked. Controls destroyed since then have a null pointer and are passed over.
            if (slot.className == speedButton)
                static_cast<SpeedButton*>(slot.component.data())->setEnabled(slot.enabled);
            else if (slot.className == menuItemClass)
                static_cast<QAction*>(slot.component.data())->setEnabled(slot.enabled);
            else if (slot.className == plainGrid)
                static_cast<DbGrid*>(slot.component.data())->setReadOnly(slot.readOnly);
        }
        // Emptying the slot also releases the copy of the show handler. The count is left for
        // NovoRegistro to reset.
        slot = TSavedObject{};
    }
}

} // namespace framework
