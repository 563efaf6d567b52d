#include "cli/ahead_marks.h"

#include <optional>

#include "cli/name_pattern.h"

namespace pelorin::cli {

namespace {

// A file a record lists goes as a file, or a link as itself; a path that is not one below the
// output folder, or leads through a link, is not this run's to remove.
void removeListed(const OutputTree& tree, const std::string& path) {
    try {
        tree.remove(path);
    } catch (const OutputWriteError&) {
        // Left where it is.
    }
}

void takeBack(const NameRecords& records, const NameRecord& mark) {
    try {
        const std::optional<NameRecord> record = records.read(mark.name);
        if (!record || record->key != mark.key) {
            return;  // taken back already, or another series' now
        }
        records.tree().removeAll(records.recordPath(mark.name));
        if (record->converted) {
            for (const ManifestFile& file : record->converted->files) {
                removeListed(records.tree(), file.path);
            }
        }
    } catch (const NameRecordError&) {
        // Not a record this program wrote: its files are not this run's to remove.
    }
}

}  // namespace

void takeBackAheadClaims(const NameRecords& records,
                         const std::unordered_map<std::string, BatchName>& names) {
    for (const NameRecord& mark : records.aheadMarks()) {
        const auto found = names.find(mark.key);
        if (found == names.end() ||
            nameCollisionKey(found->second.name) != nameCollisionKey(mark.name)) {
            continue;
        }
        if (!found->second.isOwn(mark.key)) {
            takeBack(records, mark);
        }
        records.removeAheadMark(mark.name, mark.key);
    }
}

}  // namespace pelorin::cli
