// The build without a codec library: no frame decodes, so compressed series stay refused.
#include "pixels/codec_library.h"
#include "pixels/frame_failure.h"

namespace pelorin {

bool hasCodecLibrary() {
    return false;
}

LibraryFrame decodeWithLibrary(FrameCodec, std::string_view, const FrameLayout&) {
    throw FrameFailure("this build holds no decoder of compressed pixel data");
}

}  // namespace pelorin
