#pragma once

#include "platform/db/NativeHandle.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QDialog;

namespace epta {
class TF_IntegracaoEPTA;
}

namespace shared {
class LibraryContext;
}

namespace host {

// The library as its host sees it: start-up at load, the hand-over of the host's connection, opening the
// integration's screen, and the orderly exit before unloading.
class EptaLibrary {
public:
    static EptaLibrary& instance();

    bool isStarted() const { return m_started; }
    // Makes the library's context (the library-wide objects), once; the first routine the host calls runs it.
    // It either completes or releases what it had created and raises the reason; every later call until
    // LibExit then refuses with that reason instead of starting again.
    void startUp();
    // The context made at start-up; null before it and after LibExit.
    shared::LibraryContext* context() const { return m_context.get(); }
    void DBSync(const platform::db::NativeHandle& hDBIDb);
    void Ex_F_IntegracaoEPTA(bool Modal);
    void LibExit();

    // Compares the clocks (modal use) and shows `form`; a modal form is destroyed afterwards.
    static void ExibeFormulario(QDialog* form, bool Modal);

private:
    EptaLibrary();
    ~EptaLibrary();

    void createLibraryObjects();
    // Destroys the library's context, if there is one (its objects in creation order, each name cleared
    // first), and undoes the registrations made with it.
    void releaseLibraryObjects();

    std::unique_ptr<shared::LibraryContext> m_context;
    bool m_started = false;
    QString m_startUpFailure; // why the last start-up failed; empty when it did not
    QList<QPointer<epta::TF_IntegracaoEPTA>> m_screens;
};

} // namespace host
