#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "batch/batch_names.h"
#include "batch/name_record.h"

namespace pelorin {

// Once the names of the tree's series are known: of every name marked as claimed by a
// conversion made ahead (NameRecords::markAhead), in this run or in one stopped on the way, by
// a series of this tree that does not keep it, removes the record, then the files it lists,
// so that the series that keeps the name converts under it and no record lists a file that is
// gone. The marks of this tree's series go; those of series of other trees stay for their runs.
// Returns the warnings about the marks and records it ignored: those that list what the batch
// may not touch (IgnoredRecordError), which it acts on in no way.
std::vector<std::string> undoAheadClaimsOfOthers(
    const NameRecords& records, const std::unordered_map<std::string, BatchName>& names);

}  // namespace pelorin
