#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pelorin {

enum class LockKind : std::uint8_t { kShared, kExclusive };

// A lock on a file, held from its taking until the object goes: released by the system itself
// when the process ends, however it ends (flock on POSIX, LockFileEx on Windows), so that a
// killed holder never leaves it behind. Holders of shared locks on a file exclude an exclusive
// one and only that; an exclusive holder excludes every other.
class FileLock {
  public:
    // Locks `path` without waiting: the file is made where it is missing, never truncated and
    // never opened through a link. Empty when another holder excludes this lock. Throws
    // OutputWriteError where the file cannot be opened or locked for another reason, or is no
    // regular file.
    static std::optional<FileLock> take(const std::filesystem::path& path, LockKind kind);

    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    void release();

    std::intptr_t handle_;  // the platform's handle: a descriptor, or a HANDLE; -1 for none
};

}  // namespace pelorin
