#pragma once

#include <string>
#include <string_view>

#include "pixels/frame_codec.h"
#include "pixels/frame_layout.h"

namespace pelorin {

// What a codec library made of one frame's stream, before it is put in the order of an
// uncompressed file: its bytes, and the layout it left them in.
struct LibraryFrame {
    std::string bytes;
    std::uint16_t planarConfiguration = 0;
    std::string photometricInterpretation;
};

// Whether this build links a codec library.
bool hasCodecLibrary();

// Decodes one frame's whole stream (its fragments joined) by `codec`, for a frame of `layout`.
// Throws FrameFailure with the library's reason where it cannot. The stream's own header is
// checked against the layout before (checkStreamHeader).
LibraryFrame decodeWithLibrary(FrameCodec codec, std::string_view stream,
                               const FrameLayout& layout);

}  // namespace pelorin
