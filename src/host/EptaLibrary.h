#pragma once

#include "platform/db/NativeHandle.h"

#include <QList>
#include <QPointer>
#include <QString>

class QDialog;

namespace epta {
class TF_IntegracaoEPTA;
}

namespace host {

// The library as its host sees it: start-up at load, the hand-over of the host's connection, opening the
// integration's screen, and the orderly exit before unloading.
class EptaLibrary {
public:
    static EptaLibrary& instance();

    bool isStarted() const { return m_started; }
    // Creates the library-wide objects, once; the first routine the host calls runs it. It either completes
    // or releases what it had created and raises the reason; every later call until LibExit then refuses
    // with that reason instead of starting again.
    void startUp();
    void DBSync(const platform::db::NativeHandle& hDBIDb);
    void Ex_F_IntegracaoEPTA(bool Modal);
    void LibExit();

    // Compares the clocks (modal use) and shows `form`; a modal form is destroyed afterwards.
    static void ExibeFormulario(QDialog* form, bool Modal);

private:
    EptaLibrary() = default;

    void createLibraryObjects();
    // Destroys the library-wide objects that exist, in creation order; each reference is cleared first.
    static void releaseLibraryObjects();

    bool m_started = false;
    QString m_startUpFailure; // why the last start-up failed; empty when it did not
    QList<QPointer<epta::TF_IntegracaoEPTA>> m_screens;
};

} // namespace host
