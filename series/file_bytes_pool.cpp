#include "series/file_bytes_pool.h"

#include <algorithm>
#include <atomic>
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
    return (std::max<std::uint64_t>(size, 1) + kGrain - 1) / kGrain * kGrain;
}

}  // namespace

// The buffers that came back, by capacity, and what all buffers hold together.
struct FileBytesPool::Shelves {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, std::vector<char*>> free;
    std::uint64_t freeBytes = 0;
    std::atomic<std::uint64_t> heldBytes{0};
    bool isClosed = false;  // the pool is gone or keeps none: buffers that come back are freed

    ~Shelves() { freeAllLocked(); }

    void freeAllLocked() {
        for (auto& [capacity, buffers] : free) {
            for (char* buffer : buffers) {
                delete[] buffer;
            }
        }
        free.clear();
        freeBytes = 0;
    }

    void giveBack(char* buffer, std::uint64_t capacity) {
        const std::lock_guard lock(mutex);
        heldBytes -= capacity;
        if (isClosed) {
            delete[] buffer;
            return;
        }
        free[capacity].push_back(buffer);
        freeBytes += capacity;
    }

    // Frees buffers kept for later until `bytes` more fit within `budget`.
    void makeRoomLocked(std::uint64_t bytes, std::uint64_t budget) {
        for (auto it = free.begin(); it != free.end() && heldBytes + freeBytes + bytes > budget;) {
            auto& buffers = it->second;
            while (!buffers.empty() && heldBytes + freeBytes + bytes > budget) {
                delete[] buffers.back();
                buffers.pop_back();
                freeBytes -= it->first;
            }
            it = buffers.empty() ? free.erase(it) : std::next(it);
        }
    }
};

FileBytesPool::FileBytesPool(std::uint64_t budget, std::uint64_t largestFile)
    : budget_(budget), largestFile_(largestFile), shelves_(std::make_shared<Shelves>()) {}

FileBytesPool::~FileBytesPool() {
    const std::lock_guard lock(shelves_->mutex);
    shelves_->isClosed = true;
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
        if (shelves.heldBytes + capacity > budget_) {
            return nullptr;
        }
        const auto found = shelves.free.find(capacity);
        if (found != shelves.free.end() && !found->second.empty()) {
            buffer = found->second.back();
            found->second.pop_back();
            shelves.freeBytes -= capacity;
        } else {
            shelves.makeRoomLocked(capacity, budget_);
            buffer = new (std::nothrow) char[capacity];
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
    shelves_->freeAllLocked();
}

std::uint64_t FileBytesPool::heldBytes() const {
    return shelves_->heldBytes.load();
}

}  // namespace pelorin
