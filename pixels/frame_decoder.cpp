#include "pixels/frame_decoder.h"

#include <string>

#include "pixels/codec_library.h"
#include "pixels/frame_failure.h"
#include "pixels/rle_decoder.h"
#include "pixels/sample_order.h"
#include "pixels/stream_header.h"

namespace pelorin {

namespace {

// JPEG, JPEG-LS and JPEG 2000 streams all end in the marker FF D9 (EOI, or JPEG 2000's EOC),
// before at most the zero byte that pads a fragment to an even length. A stream without it was
// cut short, which the codecs would fill in with made-up samples, not refuse.
void checkStreamEnd(FrameCodec codec, std::string_view stream) {
    if (!stream.empty() && stream.back() == '\0') {
        stream.remove_suffix(1);
    }
    if (stream.size() < 2 || stream.substr(stream.size() - 2) != "\xFF\xD9") {
        throw FrameFailure(std::string("its ") + codecName(codec) +
                           " stream ends without its end marker (FFD9): it is cut short");
    }
}

}  // namespace

DecodedFrame decodeFrame(FrameCodec codec, std::string_view stream, const FrameLayout& layout) {
    LibraryFrame decoded;
    if (codec == FrameCodec::kRle) {
        // By our own decoder, on every platform: it checks every segment against the frame.
        decoded.bytes = decodeRleFrame(stream, layout);
        decoded.photometricInterpretation = layout.photometricInterpretation;
    } else {
        checkStreamEnd(codec, stream);
        checkStreamHeader(codec, stream, layout);
        decoded = decodeWithLibrary(codec, stream, layout);
    }
    const std::uint64_t expected = layout.frameBytes();
    // A codec may pad an odd frame to an even length, as DICOM values are.
    if (decoded.bytes.size() == expected + 1 && expected % 2 == 1) {
        decoded.bytes.pop_back();
    }
    if (decoded.bytes.size() != expected) {
        throw FrameFailure(std::string("its ") + codecName(codec) + " stream decodes to " +
                           std::to_string(decoded.bytes.size()) + " bytes, not the frame's " +
                           std::to_string(expected));
    }
    if (layout.samplesPerPixel > 1 && decoded.planarConfiguration == 1) {
        interleavePlanes(decoded.bytes, layout.samplesPerPixel, layout.bytesPerSample());
    }
    DecodedFrame frame;
    frame.photometricInterpretation = decoded.photometricInterpretation.empty()
                                          ? layout.photometricInterpretation
                                          : decoded.photometricInterpretation;
    if (layout.samplesPerPixel == 3 && layout.bytesPerSample() == 1 &&
        isYbrFull(frame.photometricInterpretation)) {
        ybrFullToRgb(decoded.bytes);
        frame.photometricInterpretation = "RGB";
    }
    if (layout.pixelRepresentation == 1) {
        signExtend(decoded.bytes, layout.bytesPerSample(), layout.bitsStored);
    }
    frame.bytes = std::move(decoded.bytes);
    return frame;
}

}  // namespace pelorin
