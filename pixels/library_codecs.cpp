// The frame decoders of the codec libraries, each fed with the frame's stream that our own walk of
// the fragments found: IJG's for JPEG, CharLS for JPEG-LS, OpenJPEG for JPEG 2000.
#include <string>

#include "pixels/codec_library.h"
#include "pixels/frame_failure.h"
#include "pixels/jpeg2000_decoder.h"
#include "pixels/jpeg_decoder.h"
#include "pixels/jpeg_ls_decoder.h"

namespace pelorin {

bool hasCodecLibrary() {
    return true;
}

LibraryFrame decodeWithLibrary(FrameCodec kind, std::string_view stream,
                               const FrameLayout& layout) {
    switch (kind) {
        case FrameCodec::kJpeg:
            return decodeJpeg(stream, layout);
        case FrameCodec::kJpegLs:
            return decodeJpegLs(stream, layout);
        case FrameCodec::kJpeg2000:
            return decodeJpeg2000(stream, layout);
        case FrameCodec::kRle:
        case FrameCodec::kNone:
            break;
    }
    throw FrameFailure(std::string("no library decoder for ") + codecName(kind) + " frames");
}

}  // namespace pelorin
