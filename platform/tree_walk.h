#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/folder_listing.h"
#include "platform/native_text.h"

namespace pelorin {

// Why the walk left an entry out.
enum class TreeSkip : std::uint8_t {
    kHidden,            // a name starting with "." (and on Windows one marked hidden)
    kRepeatedFolder,    // a folder entered before, reached again through a link or a loop
    kNotRegular,        // neither a regular file nor a folder: a pipe, a device, a dangling link
    kUnreadableFolder,  // a folder that cannot be listed, or whose listing broke off
};
inline constexpr std::size_t kTreeSkipKinds = 4;

// One regular file that the walk reached. Its paths are texts in the platform's form, joined as
// std::filesystem::path joins a folder and a name, so that no path object is made per file.
struct TreeFile {
    const NativeText& path;      // the root joined with the names below it
    const NativeText& relative;  // the names below the root
    std::size_t nameLength;      // of the file's own name, at the end of both
    const HeldFolder& folder;    // its folder held open, or empty (InputFile)
};

struct TreeWalkCounts {
    std::uint64_t files = 0;    // regular files visited
    std::uint64_t folders = 0;  // folders listed, the root among them
    std::array<std::uint64_t, kTreeSkipKinds> skipped{};

    std::uint64_t& operator[](TreeSkip why) { return skipped[static_cast<std::size_t>(why)]; }
    std::uint64_t operator[](TreeSkip why) const { return skipped[static_cast<std::size_t>(why)]; }
};

using TreeFileVisit = std::function<void(const TreeFile& file)>;
using TreeSkipVisit = std::function<void(const std::filesystem::path& path, TreeSkip why)>;

// Visits every regular file under `root`, depth first: the entries of each folder in the order
// of their names (bytes on POSIX, UTF-16 units on Windows), a subfolder's files at its place
// among them, so that every run over the same tree meets the files in the same order. Links are
// followed, to files and to folders, but every folder is entered at most once (it is known by its
// device and inode, on Windows by its volume serial number and file index), so no link leads
// round in a loop or into a folder twice. Hidden entries are left out, files and folders alike;
// the root itself is entered whatever its name. Only the folders on the way down are held,
// never the whole listing; where the system holds folders (not Windows), each is entered by its
// name within its parent's handle, so that a tree deeper than the longest path the system looks
// up is walked whole. A root that is no folder or cannot be listed counts as one unreadable
// folder. `onSkip`, when given, hears of every entry left out as the counts do. Exceptions of
// the visitors go through.
TreeWalkCounts walkTree(const std::filesystem::path& root, const TreeFileVisit& onFile,
                        const TreeSkipVisit& onSkip = {});

}  // namespace pelorin
