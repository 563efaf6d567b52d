#pragma once

#include <string>
#include <vector>

#include "batch/manifest_line.h"
#include "batch/name_record.h"

namespace pelorin {

// Removes from the output folder the files `old` that series `key` wrote there (as its name's
// record lists them, checked when it was read) but for those `kept` (by nameCollisionKey), and
// gives up the series' claims of them (NameRecords::releaseOutputFile). A file that cannot be
// removed stays, its claim too, as does one whose path leads through a link (OutputTree): a
// link in place of a file goes as itself.
void removeOldFiles(const NameRecords& records, const std::vector<ManifestFile>& old,
                    const std::vector<ManifestFile>& kept, const std::string& key);

}  // namespace pelorin
