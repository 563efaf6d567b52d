/*
 * Passes a lock's handle between objects, leaving -1 in the source so that only the last owner
 * releases it.
 */
#include "platform/file_lock.h"

#include <utility>

namespace pelorin {

FileLock::~FileLock() {
    release();
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

}  // namespace pelorin
