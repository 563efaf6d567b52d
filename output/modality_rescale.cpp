#include "output/modality_rescale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pelorin {

namespace {

std::uint64_t lowBits(std::uint32_t bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// Called with a constant width from the loops below, so that the compiler folds it to one load.
inline std::int64_t storedSample(const SliceRescale& rule, const char* bytes, std::uint32_t width) {
    std::uint64_t bits = 0;
    for (std::uint32_t i = width; i-- > 0;) {
        bits = (bits << 8) | static_cast<std::uint8_t>(bytes[i]);
    }
    bits &= rule.mask;
    // The kept bits as a two's complement number of their own length: flipping the sign bit
    // and taking it away again extends it, and leaves unsigned samples (no sign bit) as they are.
    return static_cast<std::int64_t>((bits ^ rule.signBit) - rule.signBit);
}

// The rounded value within the written range, without a call per sample: the value is clamped
// first, so its truncation fits 32 bits and the part after the point is exact.
inline std::uint16_t writtenSample(double value) {
    const double clamped = std::clamp(value, static_cast<double>(ModalityRescale::kSmallestWritten),
                                      static_cast<double>(ModalityRescale::kLargestWritten));
    auto whole = static_cast<std::int32_t>(clamped);
    const double rest = clamped - whole;
    whole += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(whole));
}

template <std::uint32_t Width>
void widenRange(const SliceRescale& rule, const char* bytes, std::uint64_t samples,
                std::int64_t& smallest, std::int64_t& largest) {
    for (std::uint64_t s = 0; s < samples; ++s) {
        const std::int64_t value = storedSample(rule, bytes + s * Width, Width);
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
}

template <std::uint32_t Width>
void rescaleSamples(const SliceRescale& rule, const char* stored, std::uint64_t samples,
                    char* written) {
    for (std::uint64_t s = 0; s < samples; ++s) {
        const std::uint16_t sample =
            writtenSample(rule.valueOf(storedSample(rule, stored + s * Width, Width)));
        written[2 * s] = static_cast<char>(sample & 0xFF);
        written[2 * s + 1] = static_cast<char>(sample >> 8);
    }
}

using WidenRange = void (*)(const SliceRescale&, const char*, std::uint64_t, std::int64_t&,
                            std::int64_t&);
using RescaleSamples = void (*)(const SliceRescale&, const char*, std::uint64_t, char*);

// By width, from 1 to 4 bytes; the rescale refuses every other width before it gets here.
constexpr std::array<WidenRange, 4> kWidenRange = {widenRange<1>, widenRange<2>, widenRange<3>,
                                                   widenRange<4>};
constexpr std::array<RescaleSamples, 4> kRescaleSamples = {rescaleSamples<1>, rescaleSamples<2>,
                                                           rescaleSamples<3>, rescaleSamples<4>};

}  // namespace

SliceRescale SliceRescale::of(const SliceFields& slice, std::uint32_t storedWidth) {
    const std::uint32_t widthBits = storedWidth * 8;
    const std::uint32_t bits =
        slice.bitsStored >= 1 && slice.bitsStored <= widthBits ? slice.bitsStored : widthBits;
    SliceRescale rule;
    rule.width = storedWidth;
    rule.mask = lowBits(bits);
    rule.signBit = slice.pixelRepresentation == 1 ? std::uint64_t{1} << (bits - 1) : 0;
    rule.slope = slice.isPresent(presence::kRescaleSlope) ? slice.rescaleSlope : 1.0;
    rule.intercept = slice.isPresent(presence::kRescaleIntercept) ? slice.rescaleIntercept : 0.0;
    return rule;
}

void SliceRescale::widenStoredRange(const char* bytes, std::uint64_t samples,
                                    std::int64_t& smallest, std::int64_t& largest) const {
    kWidenRange[width - 1](*this, bytes, samples, smallest, largest);
}

double roundedValue(double value) {
    return std::round(value);
}

ModalityRescale::ModalityRescale(std::uint32_t storedWidth, std::int64_t smallest,
                                 std::int64_t largest)
    : storedWidth_(storedWidth), smallest_(smallest), largest_(largest) {}

void ModalityRescale::rescale(const SliceFields& slice, const char* stored, std::size_t count,
                              char* written) const {
    const SliceRescale rule = SliceRescale::of(slice, storedWidth_);
    kRescaleSamples[storedWidth_ - 1](rule, stored, count / storedWidth_, written);
}

}  // namespace pelorin
