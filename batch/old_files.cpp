/*
 * Removes the files in `old` whose collision key matches none in `kept`, so that a name changed
 * only in case cannot take a newly written file with it.
 */
#include "batch/old_files.h"

#include <unordered_set>

#include "batch/name_pattern.h"

namespace pelorin {

void removeOldFiles(const NameRecords& records, const std::vector<ManifestFile>& old,
                    const std::vector<ManifestFile>& kept, const std::string& key) {
    std::unordered_set<std::string> staying;
    for (const ManifestFile& file : kept) {
        staying.insert(nameCollisionKey(file.path));
    }
    for (const ManifestFile& file : old) {
        if (staying.contains(nameCollisionKey(file.path))) {
            continue;
        }
        try {
            // Removal comes first: a failure throws past the release, keeping the path claimed.
            records.tree().remove(file.path);
            records.releaseOutputFile(file.path, key);
        } catch (const OutputWriteError&) {
            // Stays, with its claim, for a later run.
        }
    }
}

}  // namespace pelorin
