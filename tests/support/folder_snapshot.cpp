/*
 * Turns folder contents into maps from relative path to text, so that a test can compare them as
 * plain values. snapshotOf walks a tree and has describe render each entry; snapshotChanges
 * compares two such maps and words the differences. batchOutputFiles makes a narrower map, of
 * regular files and their bytes, leaving out those that its options exclude.
 */
#include "tests/support/folder_snapshot.h"

#include "tests/support/dicom_builder.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace pelorin::test {

namespace fs = std::filesystem;

namespace {

// Asks for the status of the entry itself, so a link shows as its target's path and a change to
// what it leads to does not alter the text.
std::string describe(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_status status = entry.symlink_status(error);
    if (error) {
        return "unreadable";
    }
    switch (status.type()) {
        case fs::file_type::symlink:
            return "link to " + fs::read_symlink(entry.path(), error).string();
        case fs::file_type::directory:
            return "folder";
        case fs::file_type::regular: {
            std::ifstream in(entry.path(), std::ios::binary);
            if (!in) {
                return "unreadable file of " + std::to_string(entry.file_size(error)) + " bytes";
            }
            // The prefix keeps kinds apart: a file whose bytes are "folder" gives "file: folder",
            // not the text of a folder.
            return "file: " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        default:
            return "other";
    }
}

}  // namespace

FolderSnapshot snapshotOf(const fs::path& folder) {
    FolderSnapshot snapshot;
    std::error_code error;
    // Tells an absent folder from an empty one, as the walk below adds no entry for either.
    snapshot["."] = fs::is_directory(fs::symlink_status(folder, error)) ? "folder" : "absent";
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        snapshot[entry->path().lexically_relative(folder).generic_string()] = describe(*entry);
    }
    return snapshot;
}

std::string snapshotChanges(const FolderSnapshot& before, const FolderSnapshot& after) {
    std::string changes;
    for (const auto& [path, what] : before) {
        const auto found = after.find(path);
        if (found == after.end()) {
            changes += "removed: " + path + "\n";
        } else if (found->second != what) {
            changes += "changed: " + path + "\n";
        }
    }
    // Paths in both maps were dealt with above, so only additions are left and no path is listed
    // twice.
    for (const auto& [path, what] : after) {
        if (!before.contains(path)) {
            changes += "added: " + path + "\n";
        }
    }
    return changes;
}

std::map<std::string, std::string> batchOutputFiles(const fs::path& folder, BatchFilesKept kept) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).generic_string();
        // Names starting with ".pelorin-" depend on `records` alone, all others on `manifests`
        // alone.
        const bool isKept = relative.starts_with(".pelorin-")
                                ? kept.records && !relative.starts_with(".pelorin-partial")
                                : kept.manifests || !relative.starts_with("pelorin-manifest");
        if (entry.is_regular_file() && isKept) {
            files[relative] = readFile(entry.path());
        }
    }
    return files;
}

}  // namespace pelorin::test
