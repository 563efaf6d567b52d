/*
 * Takes size and time from one stat call, so both describe the same file.
 */
#include "platform/file_status.h"

#include <sys/stat.h>

namespace pelorin {

std::optional<FileStatus> regularFileStatus(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // Seconds are widened before multiplying: 2 s and 5 ns give 2000000005.
    return FileStatus{static_cast<std::uint64_t>(info.st_size),
                      std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

}  // namespace pelorin
