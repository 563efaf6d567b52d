/*
 * Claims a series' output files in the name records before another series can take them, and gives
 * them back. placedFilesOf makes the list of paths below the output folder, which claimPlacedFiles
 * and releasePlacedFiles then walk with the series' key. Both pass over files that the series
 * holds already, compared by collision key rather than by spelling, so a claim and its release
 * have to be given the same `holds`.
 */
#include "cli/file_claims.h"

#include <unordered_set>

#include "cli/batch_names.h"
#include "cli/name_pattern.h"
#include "cli/utf8_text.h"
#include "platform/path_bytes.h"

namespace pelorin::cli {

std::vector<ManifestFile> placedFilesOf(const WrittenFiles& written, const std::string& name) {
    // Only the file name of each written path is kept; its folder is replaced by the folder part
    // of `name`, so the entries do not depend on where the files were written.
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
    // Points into `placed`, which outlives the call, and lists only what this call claimed, so
    // giving up leaves the files in `holds` alone.
    std::vector<const std::string*> claimed;
    const auto giveUp = [&] {
        for (const std::string* path : claimed) {
            records.releaseOutputFile(*path, key);
        }
    };
    try {
        for (const ManifestFile& file : placed) {
            const std::string& path = file.path;
            if (held.contains(nameCollisionKey(path))) {
                continue;
            }
            const std::string holder = records.claimOutputFile(path, key);
            // The records answer with the key of the holder: our own key means the claim stands,
            // another key names the series that was first.
            if (holder != key) {
                giveUp();
                return "its output file " + path + " is also a file of series " + holder +
                       ", which claimed it first (" + pathMessageText(records.fileClaimPath(path)) +
                       "); a --name pattern with {series_uid_hash} tells them apart";
            }
            claimed.push_back(&path);
        }
    } catch (...) {
        giveUp();
        throw;
    }
    // An empty text means success; otherwise the text is the reason for the failure.
    return {};
}

void releasePlacedFiles(const NameRecords& records, const std::vector<ManifestFile>& placed,
                        const std::vector<ManifestFile>& holds, const std::string& key) {
    const std::unordered_set<std::string> held = collisionKeysOf(holds);
    for (const ManifestFile& file : placed) {
        if (!held.contains(nameCollisionKey(file.path))) {
            records.releaseOutputFile(file.path, key);
        }
    }
}

}  // namespace pelorin::cli
