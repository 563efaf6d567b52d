#include <windows.h>

#include "platform/file_status.h"

namespace pelorin {

std::optional<FileStatus> regularFileStatus(const std::filesystem::path& path) {
    // Opened only to be examined, following links as the folder listing does.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool isKnown = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!isKnown || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    // FILETIME counts 100 ns steps from 1601-01-01; 11644473600 s lie between that and 1970.
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return FileStatus{(std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                      (ticks - 116444736000000000) * 100};
}

}  // namespace pelorin
