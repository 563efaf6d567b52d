#pragma once

#include <string_view>

#include "pixels/codec_library.h"
#include "pixels/frame_layout.h"

namespace pelorin {

// Decodes one JPEG stream (baseline, extended or lossless) by the IJG library of its precision:
// the 8-bit one up to 8 bits, the 12-bit one from 9 to 12, the 16-bit one from 13 to 16. Throws
// FrameFailure with the library's own reason where the stream does not decode.
LibraryFrame decodeJpeg(std::string_view stream, const FrameLayout& layout);

// The decoders of each library, each built against that library's own headers.
LibraryFrame decodeJpeg8(std::string_view stream, const FrameLayout& layout);
LibraryFrame decodeJpeg12(std::string_view stream, const FrameLayout& layout);
LibraryFrame decodeJpeg16(std::string_view stream, const FrameLayout& layout);

}  // namespace pelorin
