// The three routines the host calls, with C linkage. Nothing may cross this boundary as a C++ exception:
// an error that ends a routine is written to the standard error stream and shown by the library.
//
// The library's start-up runs when the host first calls in, not inside dlopen: the order in which the
// library's own static objects are initialised is not defined, and windows must not be built while the
// dynamic loader is still loading us. No routine can run before it, so the host sees the same order.
// Only the load-time modules (LoadTimeModules.cpp) work inside dlopen: they register data, build no window.

#include "EptaLibrary.h"
#include "epta/epta.h"
#include "platform/widgets/Application.h"

#include <QString>
#include <cstdio>
#include <exception>

#define EPTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <class F> void atBoundary(const char* routine, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "epta: %s: %s\n", routine, e.what());
        platform::widgets::Application::showDefaultError(QString::fromUtf8(e.what()));
    } catch (...) {
        std::fprintf(stderr, "epta: %s: erro desconhecido\n", routine);
        platform::widgets::Application::showDefaultError(QStringLiteral("Erro desconhecido."));
    }
}

} // namespace

EPTA_EXPORT void DBSync(void*, const EptaDbHandle* hDBIDb, void*) {
    atBoundary("DBSync", [&] {
        platform::db::NativeHandle handle;
        if (hDBIDb) {
            handle.clientApi = QString::fromUtf8(hDBIDb->clientApi ? hDBIDb->clientApi : "");
            handle.handle = hDBIDb->nativeHandle;
        }
        host::EptaLibrary::instance().DBSync(handle);
    });
}

EPTA_EXPORT void Ex_F_IntegracaoEPTA(void*, unsigned char Modal) {
    atBoundary("Ex_F_IntegracaoEPTA", [&] { host::EptaLibrary::instance().Ex_F_IntegracaoEPTA(Modal != 0); });
}

EPTA_EXPORT void LibExit(void) {
    atBoundary("LibExit", [] { host::EptaLibrary::instance().LibExit(); });
}
