#pragma once

#include <string_view>

#include "pixels/codec_library.h"
#include "pixels/frame_layout.h"

namespace pelorin {

// Decodes one JPEG-LS stream by CharLS. Throws FrameFailure with CharLS's reason where it does
// not decode or decodes into another frame than `layout`'s.
LibraryFrame decodeJpegLs(std::string_view stream, const FrameLayout& layout);

}  // namespace pelorin
