#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pelorin {

// What a later run needs to know of a file it wrote before: how many bytes it holds and when it
// was last written, in nanoseconds since 1970-01-01 UTC as the tree walk gives slice files.
struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// The status of the regular file at `path`, following links; empty when there is none (missing,
// a folder, a device) or it cannot be examined.
std::optional<FileStatus> regularFileStatus(const std::filesystem::path& path);

}  // namespace pelorin
