#pragma once

#include <string>
#include <string_view>

#include "pixels/frame_layout.h"

namespace pelorin {

// Decodes one RLE Lossless frame (its header of 16 numbers, then one PackBits segment per byte
// of each sample, most significant byte first) into the frame's bytes: little-endian samples,
// interleaved pixel by pixel. Throws FrameFailure where the header, a segment or the segment
// count does not fit the frame of `layout`.
std::string decodeRleFrame(std::string_view stream, const FrameLayout& layout);

}  // namespace pelorin
