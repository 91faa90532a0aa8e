#pragma once

#include "platform/db/Database.h"
#include "platform/db/NativeHandle.h"

namespace shared {

// The hand-over of a host's open connection to the library: the library's connection attached to the host's
// handle, with the parameters the host wrote for it (the rows "*BDE*..." of velda.velda_session, read and
// deleted) as its parameter list. The plug-in's DBSync does it for the screens; a program that runs the
// integration without them does it itself through HandedOverConnection.
namespace HandOver {

// Attaches `db` to `handle` (detaching it first from a handle attached earlier) and reads the host's
// parameters into it.
void attach(platform::db::Database& db, const platform::db::NativeHandle& handle);

} // namespace HandOver

// The library's connection ("Data_Base", which every dataset and statement of the integration uses when it
// names none) on a host's handle, for a program that runs the integration without the plug-in: handed over as
// DBSync hands it over, with the workstation settings (code page, decimal separator) installed, once, for the
// whole process. Going away detaches it; the host's connection stays open.
class HandedOverConnection {
public:
    explicit HandedOverConnection(const platform::db::NativeHandle& handle);

    platform::db::Database& database() { return m_db; }

private:
    platform::db::Database m_db;
};

} // namespace shared
