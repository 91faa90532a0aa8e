#pragma once

namespace platform::db {

// The machine's time zone, read once for the whole process. Without TZ the C library reads /etc/localtime
// again at every conversion of a local date and time, and the database layer converts one for every date
// of every row it reads: a screen reading a year of supplies spends a third of its time there. Naming the
// same file in TZ makes the library read it once and keep it. A program calls this at its start, before any
// thread; the plug-in never does, its host's environment being the host's to set.
class LocalZone {
public:
    // Names /etc/localtime in TZ when TZ is not set (a zone given in TZ is left as it is). Returns whether
    // it did.
    static bool pin();
};

} // namespace platform::db
