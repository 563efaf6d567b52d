#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/native_text.h"

namespace pelorin {

// The ports under the tree walk: one folder's entries with what the walk needs of each, and the
// identity by which a folder is known however it is reached.

enum class EntryKind : std::uint8_t { kFile, kFolder, kOther };

struct ListedEntry {
    NativeText name;
    EntryKind kind = EntryKind::kOther;  // of what a link points to: links are followed
    bool isMarkedHidden = false;         // by the file system's own mark (Windows); names aside
};

enum class ListingResult : std::uint8_t { kListed, kCannotOpen, kBrokenOff };

// A folder held open, by which the files that its listing found are opened by their names alone
// (InputFile): the folders above are not looked up again for each. Shared by the files on their
// way, so that it stays open until the last of them is opened. Closed when it goes.
class FolderHandle {
  public:
    explicit FolderHandle(int descriptor) : descriptor_(descriptor) {}
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};
using HeldFolder = std::shared_ptr<const FolderHandle>;

// Appends the entries of `folder` but "." and "..", in the system's order. kBrokenOff keeps the
// entries listed before the listing failed. With `held`, it then holds the folder where the
// system lets a folder be held (not on Windows: there it stays empty, and files are opened by
// their whole paths).
ListingResult listFolderEntries(const std::filesystem::path& folder,
                                std::vector<ListedEntry>& entries, HeldFolder* held = nullptr);

// The same for a folder held open: read from its own handle, so that its path is never looked up.
ListingResult listFolderEntries(const FolderHandle& folder, std::vector<ListedEntry>& entries);

// Opens a folder to be listed and held, following a link: by its `name` alone within the folder
// `parent` holds where one is given, so that no path is looked up and the depth of a tree is no
// limit, else by its `path`. Null where it cannot be opened, and always on Windows, where folders
// are not held and are reached by their whole paths.
HeldFolder openFolder(const FolderHandle* parent, const std::filesystem::path& path,
                      const NativeText& name);

// Two paths name the same folder when their identities are equal: device and inode on POSIX,
// volume serial number and file index on Windows, both after following links.
struct FolderIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// Empty when `folder` cannot be examined or is no folder.
std::optional<FolderIdentity> folderIdentity(const std::filesystem::path& folder);
// The same of a folder held open.
std::optional<FolderIdentity> folderIdentity(const FolderHandle& folder);

}  // namespace pelorin
