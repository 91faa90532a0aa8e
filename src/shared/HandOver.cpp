/*
 * Attaches the library's connection to a host's handle twice: the first pass only reads the host's
 * parameters, the second runs with them.
 */
#include "HandOver.h"

#include "SharedRoutines.h"
#include "WorkstationSettings.h"

namespace shared {

void HandOver::attach(platform::db::Database& db, const platform::db::NativeHandle& handle) {
    db.closeDataSets();
    db.close(); // a handle attached by an earlier call is only detached
    db.attach(handle);
    const QString lines = LeParametrosBDE(db);
    db.detach();
    // Each non-empty line becomes one parameter; they are set while detached, before the attach
    // that stays.
    db.setParams(lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    db.attach(handle);
}

HandedOverConnection::HandedOverConnection(const platform::db::NativeHandle& handle)
    : m_db(WorkstationSettings::databaseName()) {
    WorkstationSettings::install();
    HandOver::attach(m_db, handle);
}

} // namespace shared
