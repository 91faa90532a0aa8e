#pragma once

#include <QString>

namespace framework {

// The current user's restrictions as the ERP's base package holds them: true forbids the action.
struct PermissionFlags {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // The statement every framework form reads the flags with.
    static const QString& statement();
    // Reads the flags on "Data_Base" with a throw-away query; a failure reaches the caller unchanged.
    static PermissionFlags read();
};

} // namespace framework
