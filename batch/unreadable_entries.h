#pragma once

#include <filesystem>
#include <vector>

namespace pelorin {

// What a scan of a tree could not read, by the paths below the root.
struct UnreadableEntries {
    std::vector<std::filesystem::path> folders;  // that cannot be entered or listed whole
    std::vector<std::filesystem::path> files;    // that cannot be opened, or are gone
};

}  // namespace pelorin
