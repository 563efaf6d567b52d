#include "platform/tree_walk.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"

namespace pelorin {

namespace {

struct IdentityHash {
    std::size_t operator()(const FolderIdentity& identity) const {
        // The multiplication spreads neighbouring indexes over the hash's range before the volume
        // is mixed in.
        return std::hash<std::uint64_t>()(identity.index * 0x9E3779B97F4A7C15ull ^ identity.volume);
    }
};

// A folder on the way down: its entries in name order and the next one to visit.
struct OpenFolder {
    std::filesystem::path path;
    std::filesystem::path relative;
    std::vector<ListedEntry> entries;
    std::size_t next = 0;
    NativeText pathPrefix;  // joinPrefixOf(path), and of relative
    NativeText relativePrefix;
    HeldFolder held;  // for its files to be opened by their names
};

class TreeWalk {
  public:
    TreeWalk(const TreeFileVisit& onFile, const TreeSkipVisit& onSkip)
        : onFile_(onFile), onSkip_(onSkip) {}

    TreeWalkCounts run(const std::filesystem::path& root) {
        enter(root, {}, nullptr, {});
        while (!open_.empty()) {
            OpenFolder& folder = open_.back();
            if (folder.next == folder.entries.size()) {
                open_.pop_back();
                continue;
            }
            const ListedEntry& entry = folder.entries[folder.next++];
            if (entry.kind == EntryKind::kFile && !entry.isMarkedHidden &&
                entry.name.front() != '.') {
                ++counts_.files;
                filePath_.assign(folder.pathPrefix).append(entry.name);
                fileRelative_.assign(folder.relativePrefix).append(entry.name);
                onFile_(TreeFile{filePath_, fileRelative_, entry.name.size(), folder.held});
                continue;
            }
            std::filesystem::path path = folder.path / entry.name;
            if (entry.isMarkedHidden || entry.name.front() == '.') {
                skip(path, TreeSkip::kHidden);
            } else if (entry.kind == EntryKind::kFolder) {
                // `folder` may move: not used after.
                enter(std::move(path), folder.relative / entry.name, folder.held.get(), entry.name);
            } else {
                skip(path, TreeSkip::kNotRegular);
            }
        }
        return counts_;
    }

  private:
    void skip(const std::filesystem::path& path, TreeSkip why) {
        ++counts_[why];
        if (onSkip_) {
            onSkip_(path, why);
        }
    }

    // Enters a folder by its name within its parent's handle where the parent is held, so that
    // no path longer than the system takes is ever looked up; by its path where it is not.
    void enter(std::filesystem::path path, std::filesystem::path relative,
               const FolderHandle* parent, const NativeText& name) {
        HeldFolder held = openFolder(parent, path, name);
        const auto identity = held ? folderIdentity(*held) : folderIdentity(path);
        if (!identity) {
            skip(path, TreeSkip::kUnreadableFolder);
            return;
        }
        if (!entered_.insert(*identity).second) {
            skip(path, TreeSkip::kRepeatedFolder);
            return;
        }
        OpenFolder folder{std::move(path), std::move(relative), {}, 0, {}, {}, std::move(held)};
        const ListingResult listed =
            folder.held ? listFolderEntries(*folder.held, folder.entries)
                        : listFolderEntries(folder.path, folder.entries, &folder.held);
        if (listed == ListingResult::kCannotOpen) {
            skip(folder.path, TreeSkip::kUnreadableFolder);
            return;
        }
        ++counts_.folders;
        if (listed == ListingResult::kBrokenOff) {
            skip(folder.path, TreeSkip::kUnreadableFolder);
        }
        std::sort(folder.entries.begin(), folder.entries.end(),
                  [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
        folder.pathPrefix = joinPrefixOf(folder.path);
        folder.relativePrefix = joinPrefixOf(folder.relative);
        open_.push_back(std::move(folder));
    }

    // Held by reference: both visitors must outlive the walk, as they do in walkTree.
    const TreeFileVisit& onFile_;
    const TreeSkipVisit& onSkip_;
    TreeWalkCounts counts_;
    std::unordered_set<FolderIdentity, IdentityHash> entered_;
    std::vector<OpenFolder> open_;
    NativeText filePath_;  // of the file visited, kept from file to file
    NativeText fileRelative_;
};

}  // namespace

TreeWalkCounts walkTree(const std::filesystem::path& root, const TreeFileVisit& onFile,
                        const TreeSkipVisit& onSkip) {
    return TreeWalk(onFile, onSkip).run(root);
}

}  // namespace pelorin
