#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

enum class HexCase { kLower, kUpper };

// The hexadecimal digit of the low four bits of `value`.
constexpr char hexDigit(std::uint64_t value, HexCase letters = HexCase::kLower) {
    constexpr char kLower[] = "0123456789abcdef";
    constexpr char kUpper[] = "0123456789ABCDEF";
    return (letters == HexCase::kUpper ? kUpper : kLower)[value & 0xF];
}

// Appends the two hexadecimal digits of `byte`, the high one first.
inline void appendHexByte(std::string& out, unsigned char byte, HexCase letters = HexCase::kLower) {
    out += hexDigit(byte >> 4, letters);
    out += hexDigit(byte, letters);
}

}  // namespace pelorin
