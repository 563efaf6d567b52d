#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/native_text.h"

namespace pelorin {

// Where a folder lies against a tree's root: inside it (or the root itself), outside it, or
// unknown because it cannot be opened.
enum class FolderPlace : std::uint8_t { kInside, kOutside, kCannotOpen };

// A folder whose files may be read only where they lie inside it: known by its real path (every
// link on the way followed, on Windows the final path of the open folder), taken once, against
// which the real paths of opened files and folders are compared (InputFile). Safe to use from
// several threads at once.
class TreeRoot {
  public:
    // A root that cannot be resolved (gone, no folder) holds nothing.
    explicit TreeRoot(const std::filesystem::path& root);
    TreeRoot(const TreeRoot&) = delete;
    TreeRoot& operator=(const TreeRoot&) = delete;

    const NativeText& realPath() const { return realPath_; }
    // Whether `realPath`, a real path as the system gives it, names an entry below the root (the
    // root itself is none).
    bool holds(NativeTextView realPath) const;

    // The folder at `folder` (a path as given, links in it followed) held open, where it lies
    // inside the root: so that the files of a folder are opened by their names in it, and where
    // it lies is found once for them all rather than once a file. The last few folders asked for
    // stay held. On Windows no folder is held (kCannotOpen): each file's final path is checked.
    FolderPlace holdFolder(const NativeText& folder, HeldFolder& held) const;

  private:
    struct Held {
        NativeText folder;
        HeldFolder handle;
    };
    static constexpr std::size_t kHeldFolders = 32;

    // A folder below the root whose path is too long to be looked up whole (POSIX).
    int openDeepFolder(const NativeText& folder) const;
    void remember(const NativeText& folder, HeldFolder handle) const;

    NativeText given_;  // the root as named
    NativeText realPath_;
    mutable std::mutex mutex_;
    mutable std::vector<Held> held_;  // up to kHeldFolders, replaced in turn
    mutable std::size_t nextReplaced_ = 0;
};

}  // namespace pelorin
