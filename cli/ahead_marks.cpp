/*
 * Settles the marks left by conversions made ahead, once it is known which name each series keeps.
 * Each mark is compared with the names given: a name that went to another series has its record
 * and files taken back, and a settled mark is removed. Marks the names do not settle stay.
 */
#include "cli/ahead_marks.h"

#include <optional>
#include <system_error>

#include "cli/name_pattern.h"
#include "cli/old_files.h"

namespace pelorin::cli {

namespace {

namespace fs = std::filesystem;

void takeBack(const NameRecords& records, const fs::path& outputFolder, const NameRecord& mark,
              std::vector<std::string>& ignored) {
    try {
        const std::optional<NameRecord> record = records.read(mark.name);
        // The key is compared because another series may have claimed the name since the mark was
        // made; its record and files must stay.
        if (!record || record->key != mark.key) {
            return;  // taken back already, or another series' now
        }
        // The error is dropped, so the listed files are still taken away when the record cannot be
        // removed.
        std::error_code error;
        fs::remove(records.recordPath(mark.name), error);
        if (record->converted) {
            removeOldFiles(records, outputFolder, record->converted->files, {}, mark.key);
        }
    } catch (const IgnoredRecordError& failure) {
        ignored.emplace_back(failure.what());
    } catch (const NameRecordError&) {
        // Not a record this program wrote: its files are not this run's to remove.
    }
}

}  // namespace

std::vector<std::string> takeBackAheadClaims(
    const NameRecords& records, const fs::path& outputFolder,
    const std::unordered_map<std::string, BatchName>& names) {
    std::vector<std::string> ignored;
    for (const NameRecord& mark : records.aheadMarks(ignored)) {
        const auto found = names.find(mark.key);
        // A series that these names do not hold, or that now goes by another name, says nothing
        // about this mark.
        if (found == names.end() ||
            nameCollisionKey(found->second.name) != nameCollisionKey(mark.name)) {
            continue;
        }
        if (!found->second.isOwn(mark.key)) {
            takeBack(records, outputFolder, mark, ignored);
        }
        // Last, so that a run stopped before this point leaves the mark to be found again.
        records.removeAheadMark(mark.name, mark.key);
    }
    return ignored;
}

}  // namespace pelorin::cli
