/*
 * Locks a file by calling flock on a descriptor of its own, which the FileLock keeps until release
 * closes it.
 */
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_lock.h"
#include "platform/output_write_error.h"
#include "platform/system_error_text.h"

namespace pelorin {

std::optional<FileLock> FileLock::take(const std::filesystem::path& path, LockKind kind) {
    const int descriptor =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (descriptor < 0) {
        throw OutputWriteError(path, systemErrorText(errno));
    }
    // Owns the descriptor from here on, so every throw or early return below closes it.
    FileLock lock(descriptor);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        throw OutputWriteError(path, systemErrorText(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw OutputWriteError(path, "not a regular file");
    }
    const int operation = (kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    // A signal can break the call off (EINTR), which is simply tried again; EWOULDBLOCK means
    // another holder excludes this lock.
    while (::flock(descriptor, operation) != 0) {
        if (errno == EWOULDBLOCK) {
            return std::nullopt;
        }
        if (errno != EINTR) {
            throw OutputWriteError(path, systemErrorText(errno));
        }
    }
    // Moved into the result, so the local object's destructor finds -1.
    return lock;
}

void FileLock::release() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));  // the lock goes with the last descriptor
        handle_ = -1;
    }
}

}  // namespace pelorin
