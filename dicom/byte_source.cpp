/*
 * Copies bytes by offset from memory or from a file. FileSource keeps the last stretch it read in
 * a window, and moves the window to start at the wanted byte when that byte lies outside it.
 */
#include "dicom/byte_source.h"

#include <algorithm>
#include <cstring>

namespace pelorin {

std::size_t MemorySource::readAt(std::uint64_t offset, char* dst, std::size_t n) {
    // This check comes first, so that the subtraction below cannot wrap.
    if (offset >= bytes_.size()) {
        return 0;
    }
    const std::size_t count = std::min<std::uint64_t>(n, bytes_.size() - offset);
    std::memcpy(dst, bytes_.data() + offset, count);
    return count;
}

FileSource::FileSource(InputFile& file, std::size_t windowBytes)
    : file_(file),
      window_(new char[std::max<std::size_t>(windowBytes, 1)]),
      windowBytes_(std::max<std::size_t>(windowBytes, 1)) {}

std::size_t FileSource::readAt(std::uint64_t offset, char* dst, std::size_t n) {
    std::size_t copied = 0;
    // With a full 4096-byte window at offset 0, a read of 100 bytes at 4090 copies 6, refills at
    // 4096 and copies 94.
    while (copied < n) {
        const std::uint64_t at = offset + copied;
        if (at < windowOffset_ || at >= windowOffset_ + windowFill_) {
            if (n - copied >= windowBytes_) {
                // A large value goes straight to the caller.
                return copied + file_.readAt(at, dst + copied, n - copied);
            }
            windowOffset_ = at;
            windowFill_ = file_.readAt(at, window_.get(), windowBytes_);
            // Nothing read means the file ended or failed; the short count tells the caller.
            if (windowFill_ == 0) {
                break;
            }
        }
        const std::size_t inWindow = static_cast<std::size_t>(at - windowOffset_);
        const std::size_t count = std::min(n - copied, windowFill_ - inWindow);
        std::memcpy(dst + copied, window_.get() + inWindow, count);
        copied += count;
    }
    return copied;
}

}  // namespace pelorin
