#pragma once

#include <vector>

namespace erpdb::detail {

struct SequenceDefinition {
    const char* name;
    const char* keyTable;  // the table whose key the sequence feeds
    const char* keyColumn; // that key's column
    int cacheSize;         // values one write of the counter reserves; 1 draws one at a time
};

// The statements that create every table, view, index and fixed row of an ERP database file.
const char* schemaSql();
// The sequences of the ERP database; all start at 1 and step by 1. The keys a load draws for every line and
// for its import come from a cache of 20, as an Oracle sequence's default; the others, requisition numbers
// among them, are drawn one at a time.
const std::vector<SequenceDefinition>& sequenceDefinitions();

} // namespace erpdb::detail
