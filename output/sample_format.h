#pragma once

#include <cstddef>
#include <cstdint>

namespace pelorin {

// How the gap-filled volume reads and writes the samples of a block: `width` bytes,
// little-endian, the low `bits` bits kept (Bits Stored, at most the width's), read as Pixel
// Representation says: unsigned, or a two's complement number of those bits. The values are
// held in 64 bits, so widths of 1 to 8 bytes are searched and filled alike.
struct SampleFormat {
    static constexpr std::uint32_t kWidestSearched = 8;

    std::uint32_t width = 2;
    std::uint32_t bits = 16;
    bool isSigned = false;

    // The low `bitsStored` bits of a sample of `width` bytes; all of them from 8 x width on.
    static SampleFormat of(std::uint32_t width, std::uint32_t bitsStored, bool isSigned);

    bool isSearched() const { return width >= 1 && width <= kWidestSearched; }
    std::uint64_t mask() const;
    // The largest and smallest values `bits` bits of that sign hold (0 and 0 for no bits).
    std::int64_t largestValue() const;
    std::int64_t smallestValue() const;

    std::int64_t read(const char* bytes) const;
    void write(std::int64_t value, char* bytes) const;
};

}  // namespace pelorin
