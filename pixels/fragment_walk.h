#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pelorin {

// Where one fragment's bytes lie, counted from the first byte of the Pixel Data value.
struct FragmentSpan {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    friend bool operator==(const FragmentSpan&, const FragmentSpan&) = default;
};

// The fragments of each frame of an encapsulated Pixel Data value, in order.
using FrameFragments = std::vector<std::vector<FragmentSpan>>;

// Walks the items of an encapsulated Pixel Data value: `value` holds its bytes from the Basic
// Offset Table's item tag on, as far as the file goes. Frames are told apart by an Extended Offset
// Table where `extendedOffsets` gives one (offsets from the first fragment's item tag), else by
// the Basic Offset Table where it is not empty, else one fragment per frame where there are as
// many, else by the first bytes of each fragment (`isFrameStart`, a codec's start-of-image
// marker) where a frame spans several. One frame takes every fragment. Every length and offset
// is checked against the value; FrameFailure says what is wrong where any is not, and where the
// fragments make other than `frames` frames.
FrameFragments walkFragments(std::string_view value, std::uint32_t frames,
                             std::span<const std::uint64_t> extendedOffsets = {},
                             bool (*isFrameStart)(std::string_view fragment) = nullptr);

}  // namespace pelorin
