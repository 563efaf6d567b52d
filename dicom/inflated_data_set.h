#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

// The most bytes a deflated data set may inflate to: far more than any header and image of one
// file, and far less than the memory a crafted stream of a few kilobytes could ask for.
inline constexpr std::uint64_t kMostInflatedBytes = std::uint64_t{1} << 30;

// The data set of a Deflated Explicit VR Little Endian file: `deflated` (the bytes after its
// file meta group, a raw deflate stream) inflated. Empty where the stream is broken, ends before
// its last block, or would inflate beyond kMostInflatedBytes (or memory).
std::optional<std::string> inflateDataSet(std::string_view deflated);

}  // namespace pelorin
