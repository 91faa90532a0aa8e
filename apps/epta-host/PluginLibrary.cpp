/*
 * Loads a shared library and looks up its routines while constructing, so an object that exists
 * has every pointer set and keeps the library loaded until it is destroyed.
 */
#include "PluginLibrary.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace {

template <class F> F symbol(void* handle, const char* name) {
    void* address = dlsym(handle, name);
    if (!address)
        throw std::runtime_error(std::string("rotina ") + name + " ausente no plug-in");
    return reinterpret_cast<F>(address);
}

} // namespace

PluginLibrary::PluginLibrary(const QString& path) {
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
    m_handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        throw std::runtime_error(std::string("não foi possível carregar o plug-in: ") + (why ? why : "?"));
    }
    try {
        DBSync = symbol<EptaDBSyncFunction>(m_handle, "DBSync");
        Ex_F_IntegracaoEPTA = symbol<EptaShowFunction>(m_handle, "Ex_F_IntegracaoEPTA");
        LibExit = symbol<EptaExitFunction>(m_handle, "LibExit");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is released here.
        dlclose(m_handle);
        throw;
    }
}

PluginLibrary::~PluginLibrary() {
    if (m_handle)
        dlclose(m_handle);
}
