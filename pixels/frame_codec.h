#pragma once

#include <string_view>

namespace pelorin {

// The codec that a transfer syntax's encapsulated frames are decoded with.
enum class FrameCodec { kNone, kJpeg, kJpegLs, kJpeg2000, kRle };

struct FrameSyntax {
    FrameCodec codec = FrameCodec::kNone;
    // The codec's samples are not the scanner's originals (a lossy process of the syntax).
    bool isLossy = false;
};

// The frames of a Transfer Syntax UID as stored (trailing padding ignored); kNone for one whose
// frames no decoder of this build reads (or one not encapsulated at all).
FrameSyntax frameSyntaxOf(std::string_view transferSyntaxUid);

// Whether this build holds the decoders of a codec library (a build without one decodes RLE
// only, and its other compressed series stay refused).
bool hasFrameDecoders();

// "JPEG", "JPEG-LS", "JPEG 2000", "RLE".
const char* codecName(FrameCodec codec);

}  // namespace pelorin
