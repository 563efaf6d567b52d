#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelorin {

// The little-endian number of 2 bytes at `at` of `bytes`; the caller has checked they are there.
inline std::uint16_t littleEndianU16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(
        std::uint32_t{static_cast<unsigned char>(bytes[at])} |
        (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8));
}

// The little-endian number of 4 bytes at `at` of `bytes`; the caller has checked they are there.
inline std::uint32_t littleEndianU32(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) {
        return std::uint32_t{static_cast<unsigned char>(bytes[at + k])};
    };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

// The same of 8 bytes.
inline std::uint64_t littleEndianU64(std::string_view bytes, std::size_t at) {
    return std::uint64_t{littleEndianU32(bytes, at)} |
           (std::uint64_t{littleEndianU32(bytes, at + 4)} << 32);
}

}  // namespace pelorin
