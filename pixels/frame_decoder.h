#pragma once

#include <string_view>

#include "pixels/frame_codec.h"
#include "pixels/frame_layout.h"

namespace pelorin {

// Decodes one frame's stream (its fragments joined) into exactly the bytes an uncompressed file
// of `layout` would hold: little-endian samples, colour interleaved pixel by pixel, a JPEG's
// YCbCr (YBR_FULL, YBR_FULL_422) turned into RGB. Throws FrameFailure with the reason where the
// codec cannot decode it, or decodes it into another size than the layout's.
DecodedFrame decodeFrame(FrameCodec codec, std::string_view stream, const FrameLayout& layout);

}  // namespace pelorin
