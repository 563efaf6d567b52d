/*
 * Locks a file through LockFileEx on a handle of its own, which the FileLock keeps until release
 * closes it.
 */
#include <windows.h>

#include "platform/file_lock.h"
#include "platform/output_write_error.h"
#include "platform/windows_error_text.h"

namespace pelorin {

namespace {

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::optional<FileLock> FileLock::take(const std::filesystem::path& path, LockKind kind) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link (or junction) itself, never what it points to;
    // such a handle is refused below.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw OutputWriteError(path, windowsErrorText(GetLastError()));
    }
    // Owns the handle from here on, so the refusals below close it as they leave.
    FileLock lock(reinterpret_cast<std::intptr_t>(file));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        throw OutputWriteError(path, windowsErrorText(GetLastError()));
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        throw OutputWriteError(path, "not a regular file");
    }
    // Zeroed, it sets the locked range to start at offset 0. Every taker locks that same single
    // byte, which is enough for them to exclude each other, and the byte need not exist, so an
    // empty file can be locked.
    OVERLAPPED at{};
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(file, flags, 0, 1, 0, &at)) {
        // Read at once, before another call can replace it. A lock violation is the ordinary case
        // of another holder, not an error.
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION) {
            return std::nullopt;
        }
        throw OutputWriteError(path, windowsErrorText(error));
    }
    return lock;
}

void FileLock::release() {
    // INVALID_HANDLE_VALUE is -1 too, so one value stands for no handle.
    if (handle_ != -1) {
        // Closing the last handle releases its locks.
        CloseHandle(handleOf(handle_));
        handle_ = -1;
    }
}

}  // namespace pelorin
