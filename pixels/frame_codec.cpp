/*
 * Looks up a Transfer Syntax UID in one fixed table to tell which codec decodes its frames and
 * whether the syntax counts as lossy. A row for a codec other than RLE matches only where a codec
 * library is linked, so callers see a syntax this build cannot decode just as they see an unknown
 * one.
 */
#include "pixels/frame_codec.h"

#include <array>

#include "pixels/codec_library.h"

namespace pelorin {

namespace {

struct SyntaxRow {
    std::string_view uid;
    FrameSyntax frames;
};

// The lossy flag goes by the syntax, not by the stream: 4.91 is marked lossy although a stream in
// it may be lossless.
constexpr std::array<SyntaxRow, 9> kDecodedSyntaxes = {{
    {"1.2.840.10008.1.2.4.50", {FrameCodec::kJpeg, true}},
    {"1.2.840.10008.1.2.4.51", {FrameCodec::kJpeg, true}},
    {"1.2.840.10008.1.2.4.57", {FrameCodec::kJpeg, false}},
    {"1.2.840.10008.1.2.4.70", {FrameCodec::kJpeg, false}},
    {"1.2.840.10008.1.2.4.80", {FrameCodec::kJpegLs, false}},
    {"1.2.840.10008.1.2.4.81", {FrameCodec::kJpegLs, true}},
    {"1.2.840.10008.1.2.4.90", {FrameCodec::kJpeg2000, false}},
    {"1.2.840.10008.1.2.4.91", {FrameCodec::kJpeg2000, true}},
    {"1.2.840.10008.1.2.5", {FrameCodec::kRle, false}},
}};

}  // namespace

FrameSyntax frameSyntaxOf(std::string_view uid) {
    // The table holds unpadded UIDs and is compared exactly.
    while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\0')) {
        uid.remove_suffix(1);
    }
    for (const SyntaxRow& row : kDecodedSyntaxes) {
        // RLE is decoded by our own code, the others only where a codec library is linked.
        if (row.uid == uid && (row.frames.codec == FrameCodec::kRle || hasFrameDecoders())) {
            return row.frames;
        }
    }
    return {};
}

bool hasFrameDecoders() {
    return hasCodecLibrary();
}

const char* codecName(FrameCodec codec) {
    switch (codec) {
        case FrameCodec::kJpeg:
            return "JPEG";
        case FrameCodec::kJpegLs:
            return "JPEG-LS";
        case FrameCodec::kJpeg2000:
            return "JPEG 2000";
        case FrameCodec::kRle:
            return "RLE";
        // With no default case, a compiler can warn of a new codec left without a name.
        case FrameCodec::kNone:
            break;
    }
    return "no";
}

}  // namespace pelorin
