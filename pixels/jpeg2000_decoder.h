#pragma once

#include <string_view>

#include "pixels/codec_library.h"
#include "pixels/frame_layout.h"

namespace pelorin {

// Decodes one JPEG 2000 stream (a J2K codestream, or a JP2 file by its signature) by OpenJPEG,
// in the calling thread. Throws FrameFailure with OpenJPEG's reason where it does not decode or
// decodes into another frame than `layout`'s.
LibraryFrame decodeJpeg2000(std::string_view stream, const FrameLayout& layout);

}  // namespace pelorin
