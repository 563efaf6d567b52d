/*
 * Settles the names claimed by conversions made ahead, matching each mark to its series by key and
 * undoing the claim where that series does not own the name.
 */
#include "cli/ahead_marks.h"

#include <optional>
#include <system_error>

#include "cli/name_pattern.h"

namespace pelorin::cli {

namespace {

namespace fs = std::filesystem;

void takeBack(const NameRecords& records, const fs::path& outputFolder, const NameRecord& mark) {
    try {
        const std::optional<NameRecord> record = records.read(mark.name);
        if (!record || record->key != mark.key) {
            return;  // taken back already, or another series' now
        }
        // The record is already in memory, so it can be deleted before the files it lists.
        std::error_code ignored;
        fs::remove(records.recordPath(mark.name), ignored);
        if (record->converted) {
            for (const ManifestFile& file : record->converted->files) {
                fs::remove(outputFolder / namePath(file.path), ignored);
            }
        }
    } catch (const NameRecordError&) {
        // Not a record this program wrote: its files are not this run's to remove.
    }
}

}  // namespace

void takeBackAheadClaims(const NameRecords& records, const fs::path& outputFolder,
                         const std::unordered_map<std::string, BatchName>& names) {
    for (const NameRecord& mark : records.aheadMarks()) {
        const auto found = names.find(mark.key);
        // Names are compared by collision key, so spellings that collide count as one name; a mark
        // under any other name stays.
        if (found == names.end() ||
            nameCollisionKey(found->second.name) != nameCollisionKey(mark.name)) {
            continue;
        }
        if (!found->second.isOwn(mark.key)) {
            takeBack(records, outputFolder, mark);
        }
        // Removed last, so that a run stopped before this point leaves the mark for the next one
        // to find.
        records.removeAheadMark(mark.name, mark.key);
    }
}

}  // namespace pelorin::cli
