#pragma once

#include <vector>

namespace erpdb::detail {

struct SequenceDefinition {
    const char* name;
    const char* keyTable;  // the table whose key the sequence feeds
    const char* keyColumn; // that key's column
};

// The statements that create every table, view, index and fixed row of an ERP database file.
const char* schemaSql();
// The sequences of the ERP database; all start at 1 and step by 1.
const std::vector<SequenceDefinition>& sequenceDefinitions();

} // namespace erpdb::detail
