#include "cli/file_claims.h"

#include <unordered_set>

#include "cli/batch_names.h"
#include "cli/name_pattern.h"
#include "cli/utf8_text.h"
#include "platform/path_bytes.h"

namespace pelorin::cli {

std::vector<std::string> placedPathsOf(const WrittenFiles& written, const std::string& name) {
    const std::string folderPart = folderPartOf(name);
    std::vector<std::string> paths;
    paths.reserve(written.size());
    for (const WrittenFile& file : written) {
        paths.push_back(folderPart + utf8Text(file.path.filename().native()));
    }
    return paths;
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

std::string claimPlacedFiles(const NameRecords& records, const std::vector<std::string>& paths,
                             const std::vector<ManifestFile>& holds, const std::string& key) {
    const std::unordered_set<std::string> held = collisionKeysOf(holds);
    std::vector<std::string> unheld;
    unheld.reserve(paths.size());
    for (const std::string& path : paths) {
        if (!held.contains(nameCollisionKey(path))) {
            unheld.push_back(path);
        }
    }
    std::vector<std::size_t> claimed;
    const auto giveUp = [&] {
        for (const std::size_t index : claimed) {
            records.releaseOutputFile(unheld[index], key);
        }
    };
    std::optional<FileHolder> taken;
    try {
        taken = records.claimOutputFiles(unheld, key, claimed);
    } catch (...) {
        giveUp();
        throw;
    }
    if (!taken) {
        return {};
    }
    giveUp();
    const std::string& path = unheld[taken->index];
    return "its output file " + path + " is also a file of series " + taken->key +
           ", which claimed it first (" + pathMessageText(records.fileClaimPath(path)) +
           "); a --name pattern with {series_uid_hash} tells them apart";
}

void releasePlacedFiles(const NameRecords& records, const std::vector<std::string>& paths,
                        const std::vector<ManifestFile>& holds, const std::string& key) {
    const std::unordered_set<std::string> held = collisionKeysOf(holds);
    for (const std::string& path : paths) {
        if (!held.contains(nameCollisionKey(path))) {
            records.releaseOutputFile(path, key);
        }
    }
}

}  // namespace pelorin::cli
