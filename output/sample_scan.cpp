/*
 * Widens a running intensity range over a block of samples, picking a loop by sample width. Widths
 * of 1, 2, 4 and 8 bytes are loaded as native words, and the others are assembled byte by byte
 * through SampleFormat::read. Both loops only ever widen the caller's range, so a block can be
 * scanned in successive chunks.
 */
#include "output/sample_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace pelorin {

namespace {

using Scan = void (*)(const SampleFormat&, const char*, std::uint64_t, IntensityRange&);

void scanEach(const SampleFormat& format, const char* bytes, std::uint64_t samples,
              IntensityRange& range) {
    for (std::uint64_t s = 0; s < samples; ++s) {
        const std::int64_t value = format.read(bytes + s * format.width);
        range.largest = std::max(range.largest, value);
        range.smallest = std::min(range.smallest, value);
    }
}

// Masking and then converting to the signed type of the width is what SampleFormat::read does
// for that width on a little-endian machine.
template <typename Word>
void scanWords(const SampleFormat& format, const char* bytes, std::uint64_t samples,
               IntensityRange& range) {
    using Signed = std::make_signed_t<Word>;
    // With a 12-bit mask 0x0FFF the word 0xFFF0 becomes 0x0FF0, which is 4080; with all 16 bits
    // kept it is -16.
    const auto mask = static_cast<Word>(format.mask);
    // Fixed-length lanes with their own bounds keep the inner loop simple enough to vectorise.
    constexpr std::size_t kLane = 64;
    // Clamped before the cast, because a range seeded at the 64-bit minimum would turn into 0 as a
    // 16-bit number and hide samples that are all negative. A bound above the type may wrap here,
    // but the final max against range.largest still keeps it.
    Signed largest = static_cast<Signed>(
        std::max<std::int64_t>(range.largest, std::numeric_limits<Signed>::min()));
    Signed smallest = static_cast<Signed>(
        std::min<std::int64_t>(range.smallest, std::numeric_limits<Signed>::max()));
    std::uint64_t s = 0;
    for (; s + kLane <= samples; s += kLane) {
        std::array<Word, kLane> words;
        // Copied rather than read through a Word pointer, since bytes need not be aligned for
        // Word.
        std::memcpy(words.data(), bytes + s * sizeof(Word), sizeof words);
        for (std::size_t k = 0; k < kLane; ++k) {
            const auto value = static_cast<Signed>(static_cast<Word>(words[k] & mask));
            largest = std::max(largest, value);
            smallest = std::min(smallest, value);
        }
    }
    // The samples left after the last full lane: of 130, two lanes take 128 and this loop takes 2.
    for (; s < samples; ++s) {
        Word word;
        std::memcpy(&word, bytes + s * sizeof(Word), sizeof word);
        const auto value = static_cast<Signed>(static_cast<Word>(word & mask));
        largest = std::max(largest, value);
        smallest = std::min(smallest, value);
    }
    // Without samples the clamped starting bounds are no sample values, and merging them would
    // widen an untouched range.
    if (samples > 0) {
        range.largest = std::max<std::int64_t>(range.largest, largest);
        range.smallest = std::min<std::int64_t>(range.smallest, smallest);
    }
}

Scan scanOf(std::uint32_t width) {
    // Samples are little-endian, so a native word load would swap their bytes on other machines.
    if constexpr (std::endian::native != std::endian::little) {
        return scanEach;
    }
    constexpr std::array<Scan, 9> kByWidth = {scanEach,
                                              scanWords<std::uint8_t>,
                                              scanWords<std::uint16_t>,
                                              scanEach,
                                              scanWords<std::uint32_t>,
                                              scanEach,
                                              scanEach,
                                              scanEach,
                                              scanWords<std::uint64_t>};
    return width < kByWidth.size() ? kByWidth[width] : scanEach;
}

}  // namespace

void scanSamples(const SampleFormat& format, const char* bytes, std::uint64_t samples,
                 IntensityRange& range) {
    scanOf(format.width)(format, bytes, samples, range);
}

}  // namespace pelorin
