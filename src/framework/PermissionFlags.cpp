/*
 * Fetches the user's three prohibitions in one row from the database and turns them into booleans.
 */
#include "PermissionFlags.h"

#include "platform/db/Query.h"

namespace framework {

// The column aliases here are the names read() looks its fields up by, so the two must change
// together.
const QString& PermissionFlags::statement() {
    static const QString text = QStringLiteral("SELECT NVL(velda.pkg_velda.get_NO_INSERT,0) NO_INSERT, "
                                               "NVL(velda.pkg_velda.get_NO_UPDATE,0) NO_UPDATE, "
                                               "NVL(velda.pkg_velda.get_NO_DELETE,0) NO_DELETE from DUAL");
    return text;
}

// Nothing is cached: each call runs the statement again, so callers get the flags as they stand
// then.
PermissionFlags PermissionFlags::read() {
    platform::db::Query query(QStringLiteral("Data_Base"));
    query.setName(QStringLiteral("Q_Permissoes"));
    query.sql().add(statement());
    query.open();
    // Only an explicit 1 forbids: the package answers null (0 after NVL) for a user without restrictions.
    PermissionFlags flags;
    flags.NO_Insert = query.fieldByName(QStringLiteral("NO_INSERT")).asFloat() == 1;
    flags.NO_Update = query.fieldByName(QStringLiteral("NO_UPDATE")).asFloat() == 1;
    flags.NO_Delete = query.fieldByName(QStringLiteral("NO_DELETE")).asFloat() == 1;
    return flags;
}

} // namespace framework
