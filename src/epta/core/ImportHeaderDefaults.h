#pragma once

#include <QVariant>

namespace platform::db {
class Query;
}

namespace epta {

// What a new import's header holds before anything is loaded into it: a key from the import sequence, the
// server's date and time, the company, the pending state and the session's user.
namespace ImportHeaderDefaults {

void apply(platform::db::Query& header, const QVariant& company);

} // namespace ImportHeaderDefaults
} // namespace epta
