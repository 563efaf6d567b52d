#pragma once

#include <cstdint>

namespace pelorin {

// Stores the low `width` bytes (1, 2 or 4) of `value` at `out`, little-endian, as an uncompressed
// frame holds its samples; a negative value is kept in two's complement.
inline void storeSample(char* out, std::uint64_t width, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::uint64_t b = 0; b < width; ++b) {
        out[b] = static_cast<char>((bits >> (8 * b)) & 0xFFu);
    }
}

}  // namespace pelorin
