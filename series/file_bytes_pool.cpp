#include "series/file_bytes_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace pelorin {

namespace {

// Buffers are of whole kibibytes, so that files a few bytes apart in size share them.
constexpr std::uint64_t kGrain = 1024;

std::uint64_t capacityFor(std::uint64_t size) {
    // Sizes 0 to 1024 give 1024, and 1025 gives 2048.
    return (std::max<std::uint64_t>(size, 1) + kGrain - 1) / kGrain * kGrain;
}

}  // namespace

// The buffers, cut from one block of the budget's size taken at the first need, so that the
// memory goes back to the system whole once the last buffer is back after the pool stopped
// keeping; those that came back, by capacity; and what all buffers hold together.
struct FileBytesPool::Shelves {
    std::mutex mutex;
    char* block = nullptr;
    std::uint64_t blockSize = 0;
    std::uint64_t cut = 0;  // bytes of the block cut into buffers
    std::unordered_map<std::uint64_t, std::vector<char*>> free;
    std::uint64_t freeBytes = 0;
    std::atomic<std::uint64_t> heldBytes{0};
    bool isClosed = false;  // the pool is gone or keeps none: buffers that come back stay unused

    ~Shelves() { std::free(block); }

    void forgetFreeLocked() {
        free.clear();
        freeBytes = 0;
    }

    void releaseBlockLocked() {
        forgetFreeLocked();
        std::free(block);
        block = nullptr;
        cut = 0;
    }

    void giveBack(char* buffer, std::uint64_t capacity) {
        const std::lock_guard lock(mutex);
        heldBytes -= capacity;
        if (isClosed) {
            if (heldBytes == 0) {
                releaseBlockLocked();
            }
            return;
        }
        free[capacity].push_back(buffer);
        freeBytes += capacity;
    }

    // A new buffer of `capacity` bytes cut from the block, which is cut anew once every buffer
    // is back; none when the block has no room (buffers of other sizes kept for later fill it).
    char* cutLocked(std::uint64_t capacity, std::uint64_t budget) {
        if (block == nullptr) {
            block = static_cast<char*>(std::malloc(static_cast<std::size_t>(budget)));
            if (block == nullptr) {
                return nullptr;
            }
            blockSize = budget;
        }
        if (cut + capacity > blockSize) {
            if (heldBytes != 0) {
                return nullptr;
            }
            forgetFreeLocked();
            cut = 0;
        }
        char* buffer = block + cut;
        cut += capacity;
        return buffer;
    }
};

FileBytesPool::FileBytesPool(std::uint64_t budget, std::uint64_t largestFile)
    : budget_(budget), largestFile_(largestFile), shelves_(std::make_shared<Shelves>()) {}

FileBytesPool::~FileBytesPool() {
    stopKeeping();
}

std::shared_ptr<FileBytes> FileBytesPool::take(std::uint64_t size) {
    if (size > largestFile_) {
        return nullptr;
    }
    const std::uint64_t capacity = capacityFor(size);
    char* buffer = nullptr;
    {
        Shelves& shelves = *shelves_;
        const std::lock_guard lock(shelves.mutex);
        if (shelves.isClosed || shelves.heldBytes + capacity > budget_) {
            return nullptr;
        }
        const auto found = shelves.free.find(capacity);
        if (found != shelves.free.end() && !found->second.empty()) {
            buffer = found->second.back();
            found->second.pop_back();
            shelves.freeBytes -= capacity;
        } else {
            buffer = shelves.cutLocked(capacity, budget_);
            if (buffer == nullptr) {
                return nullptr;
            }
        }
        shelves.heldBytes += capacity;
    }
    auto* bytes = new (std::nothrow) FileBytes(buffer, static_cast<std::size_t>(capacity));
    if (bytes == nullptr) {
        shelves_->giveBack(buffer, capacity);
        return nullptr;
    }
    try {
        return std::shared_ptr<FileBytes>(bytes, [shelves = shelves_, capacity](FileBytes* kept) {
            shelves->giveBack(kept->data(), capacity);
            delete kept;
        });
    } catch (const std::bad_alloc&) {
        return nullptr;  // the buffer went back as the pointer failed
    }
}

void FileBytesPool::stopKeeping() {
    const std::lock_guard lock(shelves_->mutex);
    shelves_->isClosed = true;
    if (shelves_->heldBytes == 0) {
        shelves_->releaseBlockLocked();
    } else {
        shelves_->forgetFreeLocked();
    }
}

std::uint64_t FileBytesPool::heldBytes() const {
    return shelves_->heldBytes.load();
}

}  // namespace pelorin
