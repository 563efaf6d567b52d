/*
 * Deletes the output files of an old list that the kept list no longer names, and gives up the
 * name record of each one it deletes.
 */
#include "cli/old_files.h"

#include <system_error>
#include <unordered_set>

#include "cli/name_pattern.h"

namespace pelorin::cli {

void removeOldFiles(const NameRecords& records, const std::filesystem::path& outputFolder,
                    const std::vector<ManifestFile>& old, const std::vector<ManifestFile>& kept,
                    const std::string& key) {
    std::unordered_set<std::string> staying;
    for (const ManifestFile& file : kept) {
        staying.insert(nameCollisionKey(file.path));
    }
    for (const ManifestFile& file : old) {
        if (staying.contains(nameCollisionKey(file.path))) {
            continue;
        }
        std::error_code error;
        std::filesystem::remove(outputFolder / namePath(file.path), error);
        // Removing a file that is already gone is no error, so its record is released too; where
        // removal fails, the record stays with the file.
        if (!error) {
            records.releaseOutputFile(file.path, key);
        }
    }
}

}  // namespace pelorin::cli
