#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelorin {

// The warnings of the header walk: a multi-valued attribute whose value holds too few values to
// be split. Its field keeps what it held, its presence bit is clear and the file is read on. The
// walk counts them in the file's record; each host decides what to tell of them.
enum class DecodeWarning : std::uint8_t {
    kImagePosition,
    kPixelSpacing,
    kWindowCenter,
    kWindowWidth,
};

inline constexpr std::size_t kDecodeWarningKinds = 4;

// What a warning is about: the attribute, how many backslash-separated values its split needs,
// and the reader's own line for it ("WARNNING: Window Center Tag NOT read"), which the window's
// program writes to standard error as it always did.
struct DecodeWarningFacts {
    DecodeWarning warning;
    std::uint16_t group;
    std::uint16_t element;
    const char* attribute;
    int valuesNeeded;
    const char* line;
};

const DecodeWarningFacts& decodeWarningFacts(DecodeWarning warning);

// How often each warning arose in one file, by kind, counted up to the largest 16-bit count: a
// file repeats a top-level attribute that often only when built to, and a batch keeps these
// counts in the record of every slice.
using DecodeWarningCounts = std::array<std::uint16_t, kDecodeWarningKinds>;

void countDecodeWarning(DecodeWarningCounts& counts, DecodeWarning warning);

}  // namespace pelorin
