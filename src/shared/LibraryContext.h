#pragma once

#include "platform/db/RegionalSettings.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace platform::db {
class Database;
}

namespace shared {

class TDataModule_Library;
class TF_Erro;

// Everything the library holds from its start-up to LibExit, with one owner: the dialogs registered with it
// (the search dialogs), the error dialog F_Erro, the data module DataModule_Library with the connection the
// host hands over, and the workstation's regional settings. What needs one of them is handed the context;
// the library-wide names (LibraryObjects.h, framework/FrameworkObjects.h) point into the context that was
// made the library's, so a second context (a test's, a tool's) never shares or replaces the first one's
// objects.
class LibraryContext {
public:
    using DialogFactory = std::function<std::unique_ptr<QWidget>()>;

    // Creates, in this order, the dialogs `dialogs` makes, the error dialog and the data module (which looks
    // for the grid toolkit's localisation file in `localizerFolder`), and reads the workstation settings.
    // When one of them fails, what was already made goes again and the error propagates.
    explicit LibraryContext(const QString& localizerFolder, const std::vector<DialogFactory>& dialogs = {});
    // The library-wide names are cleared first when they point here; then the registered dialogs go in the
    // order they were registered, the error dialog and last the data module, which detaches the host's
    // handle without closing the host's connection.
    ~LibraryContext();
    LibraryContext(const LibraryContext&) = delete;
    LibraryContext& operator=(const LibraryContext&) = delete;

    TDataModule_Library& dataModule() const { return *m_dataModule; }
    // The connection every statement of the library runs on ("Data_Base").
    platform::db::Database& database() const;
    TF_Erro& errorDialog() const { return *m_errorDialog; }

    // Takes `dialog` over; it goes with the context, after the dialogs registered before it.
    template <class T> T& registerDialog(std::unique_ptr<T> dialog) {
        T& registered = *dialog;
        m_dialogs.push_back(std::move(dialog));
        return registered;
    }
    // The first registered dialog of type T; null when none is.
    template <class T> T* dialog() const {
        for (const std::unique_ptr<QWidget>& d : m_dialogs)
            if (T* found = qobject_cast<T*>(d.get()))
                return found;
        return nullptr;
    }

    // The decimal separator and code page of supply files, dates as dd/mm/yyyy: the library's defaults under
    // what the workstation's environment sets, read once when the context is made.
    const platform::db::RegionalSettings& workstationSettings() const { return m_workstation; }
    // Makes them the process's regional settings and "Data_Base" the connection of every dataset that names
    // none, which the data-access layer looks up by name.
    void installWorkstationSettings() const;

    // The context the library-wide names point into; null when none was made the library's, or after it went.
    static LibraryContext* library();
    // Makes this context the library's (in place of any other), until it goes.
    void makeLibrary();

private:
    void releaseDialogs();

    std::vector<std::unique_ptr<QWidget>> m_dialogs;
    std::unique_ptr<TF_Erro> m_errorDialog;
    std::unique_ptr<TDataModule_Library> m_dataModule;
    platform::db::RegionalSettings m_workstation;
};

} // namespace shared
