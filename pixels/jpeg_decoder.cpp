/*
 * Picks one of three decoders by the sample precision that streamPrecision reports for the stream:
 * 2 to 8, 9 to 12 or 13 to 16 bits. Precisions of 0, 1 or above 16 reach the throw at the end.
 */
#include "pixels/jpeg_decoder.h"

#include <string>

#include "pixels/frame_failure.h"
#include "pixels/stream_header.h"

namespace pelorin {

LibraryFrame decodeJpeg(std::string_view stream, const FrameLayout& layout) {
    const std::uint32_t precision = streamPrecision(FrameCodec::kJpeg, stream);
    if (precision >= 2 && precision <= 8) {
        return decodeJpeg8(stream, layout);
    }
    if (precision >= 9 && precision <= 12) {
        return decodeJpeg12(stream, layout);
    }
    if (precision >= 13 && precision <= 16) {
        return decodeJpeg16(stream, layout);
    }
    throw FrameFailure("its JPEG stream has samples of " + std::to_string(precision) +
                       " bits, which no JPEG decoder here reads");
}

}  // namespace pelorin
