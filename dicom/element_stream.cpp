/*
 * Moves the read position for the walk and does the reads that cannot be served from memory. Once
 * a read falls short the failed state is permanent: later calls leave the position where it was.
 */
#include "dicom/element_stream.h"

#include <array>
#include <limits>

namespace pelorin {

bool ElementStream::readFromSource(char* dst, std::size_t n) {
    if (hasFailed_) {
        return false;
    }
    const std::size_t got = source_.readAt(position_, dst, n);
    // A short read still advances past the bytes it got; the rest of dst is left untouched, which
    // is why readU16 and readU32 zero their buffers first.
    position_ += got;
    if (got < n) {
        hasFailed_ = true;
    }
    return !hasFailed_;
}

void ElementStream::seek(std::uint64_t position) {
    if (!hasFailed_) {
        position_ = position;
    }
}

void ElementStream::skip(std::uint64_t count) {
    if (hasFailed_) {
        return;
    }
    const auto limit = std::numeric_limits<std::uint64_t>::max();
    // Stops at the largest position, since a wrapped sum would send the walk backwards.
    position_ = count > limit - position_ ? limit : position_ + count;
}

void ElementStream::stepBack(std::uint64_t n) {
    if (!hasFailed_) {
        position_ = n > position_ ? 0 : position_ - n;
    }
}

void ElementStream::skipZeroBytes() {
    std::array<char, 4096> chunk{};
    while (!hasFailed_) {
        const std::size_t got = source_.readAt(position_, chunk.data(), chunk.size());
        if (got == 0) {
            hasFailed_ = true;
            return;
        }
        for (std::size_t i = 0; i < got; ++i) {
            if (chunk[i] != '\0') {
                // Leaves the position on the non-zero byte itself. After 5000 zeros the first
                // chunk advances 4096 and the second 904.
                position_ += i;
                return;
            }
        }
        position_ += got;
    }
}

}  // namespace pelorin
