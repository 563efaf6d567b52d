#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "batch/unreadable_entries.h"
#include "series/tree_scan.h"

namespace pelorin {

// What became of an index of a tree.
struct TreeIndexResult {
    // Why no index was written: "no such folder: ROOT", "cannot write index file: F (REASON)",
    // "not enough memory for the index of the tree: ROOT", ...
    std::optional<std::string> stopped;
    TreeScanCounts counts;  // what the walk met
    std::size_t series = 0;
    UnreadableEntries unreadable;
};

// Walks the tree at `root` and writes the index of its slices to `file`, whole or not at all.
// Prints nothing.
TreeIndexResult writeTreeIndex(const std::filesystem::path& root,
                               const std::filesystem::path& file);

}  // namespace pelorin
