#include "LibraryContext.h"

#include "LibraryObjects.h"
#include "TDataModule_Library.h"
#include "TF_Erro.h"
#include "WorkstationSettings.h"
#include "platform/db/Session.h"

namespace shared {

namespace {

// The one context the library-wide names point into. Not an owner: the context clears it before anything of
// its own goes.
LibraryContext* g_library = nullptr;

} // namespace

LibraryContext::LibraryContext(const QString& localizerFolder, const std::vector<DialogFactory>& dialogs)
    : m_workstation(platform::db::RegionalSettings::current()) {
    // The members are made in the body, in the order of creation, so that a failure releases them in the
    // order of destruction too (the destructor does not run for a half-made object).
    try {
        for (const DialogFactory& make : dialogs)
            m_dialogs.push_back(make());
        m_errorDialog = std::make_unique<TF_Erro>();
        m_dataModule = std::make_unique<TDataModule_Library>(localizerFolder);
    } catch (...) {
        releaseDialogs();
        m_errorDialog.reset();
        m_dataModule.reset();
        throw;
    }
    WorkstationSettings::applyRegional(m_workstation);
}

LibraryContext::~LibraryContext() {
    // No name may reach an object that is being destroyed.
    if (g_library == this) {
        g_library = nullptr;
        DataModule_Library = nullptr;
    }
    releaseDialogs();
    m_errorDialog.reset();
    m_dataModule.reset();
}

void LibraryContext::releaseDialogs() {
    // Registration order, which is creation order: the first search dialog goes first.
    for (std::unique_ptr<QWidget>& dialog : m_dialogs)
        dialog.reset();
    m_dialogs.clear();
}

platform::db::Database& LibraryContext::database() const {
    return m_dataModule->Database1;
}

void LibraryContext::installWorkstationSettings() const {
    // The data-access layer's datasets name their connection and find it in the process's session; the
    // library's datasets name none, so the library's connection has to be that session's default.
    platform::db::Session::defaultSession().setDefaultDatabaseName(WorkstationSettings::databaseName());
    platform::db::RegionalSettings::current() = m_workstation;
}

LibraryContext* LibraryContext::library() {
    return g_library;
}

void LibraryContext::makeLibrary() {
    g_library = this;
    DataModule_Library = m_dataModule.get();
}

} // namespace shared
