/*
 * Walks the ahead marks and settles those whose series and name match this tree's: a claim by a
 * series that does not own the name is taken back, then the mark is removed.
 */
#include "batch/ahead_marks.h"

#include <optional>

#include "batch/name_pattern.h"
#include "batch/old_files.h"

namespace pelorin {

namespace {

void takeBack(const NameRecords& records, const NameRecord& mark,
              std::vector<std::string>& ignored) {
    try {
        const std::optional<NameRecord> record = records.read(mark.name);
        if (!record || record->key != mark.key) {
            return;  // undone already, or another series' now
        }
        records.tree().removeAll(records.recordPath(mark.name));
        if (record->converted) {
            // The list comes from the record read above, as the stored one is already gone.
            removeOldFiles(records, record->converted->files, {}, mark.key);
        }
    } catch (const IgnoredRecordError& failure) {
        ignored.emplace_back(failure.what());
    } catch (const NameRecordError&) {
        // Not a record this program wrote: its files are not this run's to remove.
    }
}

}  // namespace

std::vector<std::string> undoAheadClaimsOfOthers(
    const NameRecords& records, const std::unordered_map<std::string, BatchName>& names) {
    std::vector<std::string> ignored;
    for (const NameRecord& mark : records.aheadMarks(ignored)) {
        const auto found = names.find(mark.key);
        // A mark whose series is unknown here, or now goes by another name, is left alone.
        if (found == names.end() ||
            nameCollisionKey(found->second.name) != nameCollisionKey(mark.name)) {
            continue;
        }
        if (!found->second.isOwn(mark.key)) {
            takeBack(records, mark, ignored);
        }
        // Last, so that a run stopped inside takeBack() leaves the mark to be found again.
        records.removeAheadMark(mark.name, mark.key);
    }
    return ignored;
}

}  // namespace pelorin
