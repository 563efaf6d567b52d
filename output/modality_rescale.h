#pragma once

#include <cstddef>
#include <cstdint>

#include "dicom/slice_fields.h"

namespace pelorin {

// What a conversion writes of each sample: its bytes as the slice file stores them, or its
// modality value (Hounsfield units for CT) as a signed 16-bit sample.
enum class SampleValues { Stored, Modality };

// How one slice's stored samples become modality values. A stored sample is the series' width
// of bytes (1 to 4), little-endian, with its low Bits Stored bits kept (all of them where Bits
// Stored is 0 or more than the width holds); with Pixel Representation 1 those bits are a two's
// complement number. Its modality value is sample x Rescale Slope + Rescale Intercept of the
// slice, where a slice without Rescale Slope uses 1 and one without Rescale Intercept 0.
struct SliceRescale {
    std::uint32_t width = 2;
    std::uint64_t mask = 0xFFFF;
    std::uint64_t signBit = 0;  // the top kept bit of signed samples; 0 for unsigned ones
    double slope = 1.0;
    double intercept = 0.0;

    static SliceRescale of(const SliceFields& slice, std::uint32_t storedWidth);

    // Widens [smallest, largest] to the first `samples` stored samples of `bytes`.
    void widenStoredRange(const char* bytes, std::uint64_t samples, std::int64_t& smallest,
                          std::int64_t& largest) const;

    double valueOf(std::int64_t stored) const {
        return static_cast<double>(stored) * slope + intercept;
    }
};

// The modality value rounded to the nearest integer, halves away from zero (as std::round).
double roundedValue(double value);

// The rescale of a conversion whose series was found to fit: every block's stored samples become
// their slices' modality values, rounded, as signed 16-bit little-endian samples.
class ModalityRescale {
  public:
    static constexpr std::uint32_t kWrittenWidth = 2;
    static constexpr std::int64_t kSmallestWritten = -32768;
    static constexpr std::int64_t kLargestWritten = 32767;

    // Samples of `storedWidth` bytes (1 to 4) whose rounded modality values lie in
    // [smallest, largest], within the written range.
    ModalityRescale(std::uint32_t storedWidth, std::int64_t smallest, std::int64_t largest);

    std::uint32_t storedWidth() const { return storedWidth_; }
    // The smallest and the largest value the series' blocks give (0 and 0 for empty blocks).
    std::int64_t smallest() const { return smallest_; }
    std::int64_t largest() const { return largest_; }

    // The bytes written for `storedBytes` bytes of whole stored samples.
    std::uint64_t writtenBytes(std::uint64_t storedBytes) const {
        return storedBytes / storedWidth_ * kWrittenWidth;
    }

    // The written samples of `count` bytes of whole stored samples of `slice`, into `written`,
    // which holds writtenBytes(count) bytes. A value beyond the written range (which the value
    // pass before the writing rules out) is clamped to it.
    void rescale(const SliceFields& slice, const char* stored, std::size_t count,
                 char* written) const;

  private:
    std::uint32_t storedWidth_;
    std::int64_t smallest_;
    std::int64_t largest_;
};

}  // namespace pelorin
