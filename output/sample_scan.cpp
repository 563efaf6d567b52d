/*
 * Finds the extremes of a run of samples and widens the caller's range to them. The sample width
 * selects a scanning function from a table: widths of 1, 2 and 4 bytes use loops over machine
 * words, the others decode sample by sample through SampleFormat::read. Both ways have to agree on
 * each value, so a change to how read treats the kept bits or the sign must be made in scanWords
 * too.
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

// Works for any width that read handles and on any byte order, at the cost of a loop over the
// bytes of each sample.
void scanEach(const SampleFormat& format, const char* bytes, std::uint64_t samples,
              IntensityRange& range) {
    for (std::uint64_t s = 0; s < samples; ++s) {
        const std::int64_t value = format.read(bytes + s * format.width);
        range.largest = std::max(range.largest, value);
        range.smallest = std::min(range.smallest, value);
    }
}

// What SampleFormat::read gives for a word of that width on a little-endian machine: the kept
// bits, shifted up to the word's top and back (arithmetically where the samples are signed), so
// that the loop stays simple enough to vectorise.
template <typename Value>
void scanWords(const SampleFormat& format, const char* bytes, std::uint64_t samples,
               IntensityRange& range) {
    using Word = std::make_unsigned_t<Value>;
    constexpr std::uint32_t kWordBits = sizeof(Word) * 8;
    // Without kept bits the shift would be the word's whole width, which is undefined for 32-bit
    // words; read gives 0 for such samples, so 0 is merged directly.
    if (format.bits == 0) {
        if (samples > 0) {
            range.largest = std::max<std::int64_t>(range.largest, 0);
            range.smallest = std::min<std::int64_t>(range.smallest, 0);
        }
        return;
    }
    // Needs format.bits to be at most the word's width, as SampleFormat::of ensures; otherwise the
    // subtraction wraps round.
    const std::uint32_t shift = kWordBits - format.bits;
    const auto valueOf = [shift](Word word) {
        // For 12 signed bits in a 16-bit word the shift is 4: 0x0FFF becomes 0xFFF0, which is -16,
        // and shifting back gives -1. The inner cast drops the bits that integer promotion would
        // keep above the word.
        return static_cast<Value>(static_cast<Value>(static_cast<Word>(word << shift)) >> shift);
    };
    // Fixed-length lanes with their own bounds keep the inner loop simple enough to vectorise.
    constexpr std::size_t kLane = 64;
    Value largest = std::numeric_limits<Value>::min();
    Value smallest = std::numeric_limits<Value>::max();
    std::uint64_t s = 0;
    for (; s + kLane <= samples; s += kLane) {
        std::array<Word, kLane> words;
        // Copied rather than cast, since the bytes need not be aligned for Word.
        std::memcpy(words.data(), bytes + s * sizeof(Word), sizeof words);
        for (std::size_t k = 0; k < kLane; ++k) {
            const Value value = valueOf(words[k]);
            largest = std::max(largest, value);
            smallest = std::min(smallest, value);
        }
    }
    // The samples that fill no lane: of 130, two lanes take 128 and this loop the last 2.
    for (; s < samples; ++s) {
        Word word;
        std::memcpy(&word, bytes + s * sizeof(Word), sizeof word);
        const Value value = valueOf(word);
        largest = std::max(largest, value);
        smallest = std::min(smallest, value);
    }
    // Without samples the bounds are still the type's inverted limits, and merging those could
    // move the caller's range.
    if (samples > 0) {
        range.largest = std::max(range.largest, static_cast<std::int64_t>(largest));
        range.smallest = std::min(range.smallest, static_cast<std::int64_t>(smallest));
    }
}

template <typename Word>
void scanEither(const SampleFormat& format, const char* bytes, std::uint64_t samples,
                IntensityRange& range) {
    if (format.isSigned) {
        scanWords<std::make_signed_t<Word>>(format, bytes, samples, range);
    } else {
        scanWords<Word>(format, bytes, samples, range);
    }
}

Scan scanOf(std::uint32_t width) {
    // The word loops copy bytes straight into words, which gives the right number on little-endian
    // machines alone.
    if constexpr (std::endian::native != std::endian::little) {
        return scanEach;
    }
    // Eight-byte unsigned samples need not fit the values' 64 bits signed: read one by one.
    constexpr std::array<Scan, 8> kByWidth = {scanEach,
                                              scanEither<std::uint8_t>,
                                              scanEither<std::uint16_t>,
                                              scanEach,
                                              scanEither<std::uint32_t>,
                                              scanEach,
                                              scanEach,
                                              scanEach};
    // The table ends at width 7, so 8 and wider fall back to the loop over single samples.
    return width < kByWidth.size() ? kByWidth[width] : scanEach;
}

}  // namespace

void scanSamples(const SampleFormat& format, const char* bytes, std::uint64_t samples,
                 IntensityRange& range) {
    scanOf(format.width)(format, bytes, samples, range);
}

}  // namespace pelorin
