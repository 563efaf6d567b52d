/*
 * Converts samples between little-endian bytes and 64-bit values, and gives the limits of the kept
 * bits.
 */
#include "output/sample_format.h"

namespace pelorin {

namespace {

// Shifting a 64-bit one by 64 would be undefined, hence the separate case.
std::uint64_t lowBits(std::uint32_t bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

}  // namespace

SampleFormat SampleFormat::of(std::uint32_t width, std::uint32_t bitsStored, bool isSigned) {
    const std::uint32_t sampleBits = width * 8;
    return {width, bitsStored < sampleBits ? bitsStored : sampleBits, isSigned};
}

std::uint64_t SampleFormat::mask() const {
    return lowBits(bits);
}

std::int64_t SampleFormat::largestValue() const {
    if (bits == 0) {
        return 0;
    }
    // Twelve bits give 2047 signed and 4095 unsigned; 64 unsigned bits are capped at what
    // std::int64_t holds.
    return static_cast<std::int64_t>(isSigned ? lowBits(bits - 1) : lowBits(bits < 64 ? bits : 63));
}

std::int64_t SampleFormat::smallestValue() const {
    return isSigned && bits != 0 ? -largestValue() - 1 : 0;
}

std::int64_t SampleFormat::read(const char* bytes) const {
    std::uint64_t value = 0;
    // Starts at the last byte, the most significant one.
    for (std::uint32_t i = width; i-- > 0;) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    }
    value &= mask();
    if (isSigned && bits != 0) {
        // Flipping the sign bit of the kept bits and taking it away again extends it.
        const std::uint64_t signBit = std::uint64_t{1} << (bits - 1);
        // With 12 bits, 0xFFF becomes 0x7FF and then -1, while 0x7FF becomes 0xFFF and then 2047.
        value = (value ^ signBit) - signBit;
    }
    return static_cast<std::int64_t>(value);
}

// Nothing is masked: -1 in two bytes is written as 0xFFFF even where 12 bits are kept, and read
// drops the upper four again.
void SampleFormat::write(std::int64_t value, char* bytes) const {
    auto stored = static_cast<std::uint64_t>(value);
    for (std::uint32_t i = 0; i < width; ++i) {
        bytes[i] = static_cast<char>(stored & 0xFF);
        stored >>= 8;
    }
}

}  // namespace pelorin
