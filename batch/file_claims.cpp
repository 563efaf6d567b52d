/*
 * Works out where a conversion's files will lie and claims those paths for its series, so that two
 * series cannot write the same file. A claim is all or nothing: the first path that another series
 * holds, or an exception, gives up what the call has claimed so far. Files that the series' record
 * lists already are neither claimed nor released here, so a failed attempt leaves its earlier
 * claims alone.
 */
#include "batch/file_claims.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_set>

#include "batch/batch_names.h"
#include "batch/name_pattern.h"
#include "platform/path_bytes.h"
#include "platform/utf8_text.h"

namespace pelorin {

std::vector<ManifestFile> placedFilesOf(const WrittenFiles& written, const std::string& name) {
    const std::string folderPart = folderPartOf(name);
    std::vector<ManifestFile> placed;
    placed.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        placed.push_back(
            {folderPart + utf8Text(written.pathAt(i).filename().native()), written.bytesAt(i)});
    }
    return placed;
}

namespace {

// Paths are compared by collision key, so "CT/a.nii" and "ct/A.nii" count as one file, as they
// would be on a file system that ignores case.
std::unordered_set<std::string> collisionKeysOf(const std::vector<ManifestFile>& files) {
    std::unordered_set<std::string> keys;
    for (const ManifestFile& file : files) {
        keys.insert(nameCollisionKey(file.path));
    }
    return keys;
}

}  // namespace

std::string claimPlacedFiles(const NameRecords& records, const std::vector<ManifestFile>& placed,
                             const std::vector<ManifestFile>& holds, const std::string& key) {
    const std::unordered_set<std::string> held = collisionKeysOf(holds);
    // These views point into the strings of `placed`, which has to stay unchanged until the call
    // ends.
    std::vector<std::string_view> unheld;
    unheld.reserve(placed.size());
    for (const ManifestFile& file : placed) {
        if (!held.contains(nameCollisionKey(file.path))) {
            unheld.push_back(file.path);
        }
    }
    std::vector<std::size_t> claimed;  // of unheld
    const auto giveUp = [&] {
        for (const std::size_t index : claimed) {
            records.releaseOutputFile(std::string(unheld[index]), key);
        }
    };
    // A few thousand at a time, so that the claims' own names are not all held at once.
    constexpr std::size_t kClaimedAtOnce = 4096;
    std::optional<FileHolder> taken;
    std::size_t from = 0;                 // the first of the files claimed now
    std::vector<std::size_t> claimedNow;  // of those
    // Turns positions within the current group into positions in `unheld`: with `from` at 4096,
    // index 3 becomes 4099. Clearing the list keeps the next group from noting them twice.
    const auto noteClaimed = [&] {
        for (const std::size_t index : claimedNow) {
            claimed.push_back(from + index);
        }
        claimedNow.clear();
    };
    try {
        for (; from < unheld.size() && !taken; from += kClaimedAtOnce) {
            const std::size_t count = std::min(kClaimedAtOnce, unheld.size() - from);
            taken =
                records.claimOutputFiles(std::span(unheld).subspan(from, count), key, claimedNow);
            noteClaimed();
            if (taken) {
                // The holder's index counts from the start of its group. It is shifted here,
                // before the loop's own step moves `from` on.
                taken->index += from;
            }
        }
    } catch (...) {
        // The failed call may have noted claims before it threw. They are added first so that
        // giveUp releases them as well.
        noteClaimed();
        giveUp();
        throw;
    }
    if (!taken) {
        return {};
    }
    giveUp();
    const std::string path(unheld[taken->index]);
    return "its output file " + path + " is also a file of series " + taken->key +
           ", which claimed it first (" + pathMessageText(records.fileClaimPath(path)) +
           "); a --name pattern with {series_uid_hash} tells them apart";
}

void releasePlacedFiles(const NameRecords& records, const std::vector<ManifestFile>& placed,
                        const std::vector<ManifestFile>& holds, const std::string& key) {
    const std::unordered_set<std::string> held = collisionKeysOf(holds);
    for (const ManifestFile& file : placed) {
        // A file that the record lists keeps its claim, since it belongs to the series' earlier
        // conversion.
        if (!held.contains(nameCollisionKey(file.path))) {
            records.releaseOutputFile(file.path, key);
        }
    }
}

}  // namespace pelorin
