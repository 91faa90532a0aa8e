#pragma once

#include "platform/db/NativeHandle.h"

#include <QList>
#include <QPointer>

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
    // Creates the library-wide objects, once; the first routine the host calls runs it.
    void startUp();
    void DBSync(const platform::db::NativeHandle& hDBIDb);
    void Ex_F_IntegracaoEPTA(bool Modal);
    void LibExit();

    // Compares the clocks (modal use) and shows `form`; a modal form is destroyed afterwards.
    static void ExibeFormulario(QDialog* form, bool Modal);

private:
    EptaLibrary() = default;

    bool m_started = false;
    QList<QPointer<epta::TF_IntegracaoEPTA>> m_screens;
};

} // namespace host
