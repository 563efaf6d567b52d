#include "output/sample_format.h"

namespace pelorin {

namespace {

std::uint64_t lowBits(std::uint32_t bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

}  // namespace

SampleFormat SampleFormat::of(std::uint32_t width, std::uint32_t bitsStored) {
    const std::uint32_t sampleBits = width * 8;
    return {width, lowBits(bitsStored < sampleBits ? bitsStored : sampleBits)};
}

std::int64_t SampleFormat::largestValue() const {
    return static_cast<std::int64_t>(lowBits(width * 8 - 1));
}

std::int64_t SampleFormat::smallestValue() const {
    return -largestValue() - 1;
}

std::int64_t SampleFormat::read(const char* bytes) const {
    std::uint64_t value = 0;
    for (std::uint32_t i = width; i-- > 0;) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    }
    value &= mask;
    // Two's complement of the sample's own width: the top bit of the width is the sign, so a
    // mask narrower than the width always gives a value of 0 or more.
    const std::uint64_t signBit = std::uint64_t{1} << (width * 8 - 1);
    if ((value & signBit) != 0 && width < 8) {
        value |= ~lowBits(width * 8);
    }
    return static_cast<std::int64_t>(value);
}

void SampleFormat::write(std::int64_t value, char* bytes) const {
    auto bits = static_cast<std::uint64_t>(value);
    for (std::uint32_t i = 0; i < width; ++i) {
        bytes[i] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

}  // namespace pelorin
