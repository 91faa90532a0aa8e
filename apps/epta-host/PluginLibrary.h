#pragma once

#include "epta/epta.h"

#include <QString>

// The plug-in loaded with dlopen, its three routines, and the unload at the end.
class PluginLibrary {
public:
    // Raises std::runtime_error with the loader's text when the library or a routine is missing.
    explicit PluginLibrary(const QString& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    EptaDBSyncFunction DBSync = nullptr;
    EptaShowFunction Ex_F_IntegracaoEPTA = nullptr;
    EptaExitFunction LibExit = nullptr;

private:
    void* m_handle = nullptr;
};
