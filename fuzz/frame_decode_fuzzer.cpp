// libFuzzer target over the way from an encapsulated Pixel Data value to a frame's samples: the
// fragment walk, then each decoder. The first bytes of an input choose the codec, the frame's
// layout and its frame count; the rest is the value. Whatever they hold, a frame either decodes
// into exactly the layout's bytes or fails with a reason, without a crash, a leak, undefined
// behaviour or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pixels/fragment_walk.h"
#include "pixels/frame_codec.h"
#include "pixels/frame_decoder.h"
#include "pixels/frame_failure.h"

namespace {

constexpr std::size_t kLayoutBytes = 6;

bool startsImage(std::string_view fragment) {
    return fragment.size() >= 2 && static_cast<unsigned char>(fragment[0]) == 0xFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelorin;
    if (size < kLayoutBytes) {
        return 0;
    }
    static constexpr FrameCodec kCodecs[] = {FrameCodec::kRle, FrameCodec::kJpeg,
                                             FrameCodec::kJpegLs, FrameCodec::kJpeg2000};
    const FrameCodec codec = kCodecs[data[0] % 4];
    if (codec != FrameCodec::kRle && !hasFrameDecoders()) {
        return 0;
    }
    FrameLayout layout;
    // Small frames: a decoder's work follows the header's size, not the input's.
    layout.rows = static_cast<std::uint16_t>(1 + data[1] % 64);
    layout.columns = static_cast<std::uint16_t>(1 + data[2] % 64);
    static constexpr std::uint16_t kBits[] = {8, 16, 12, 16};
    layout.bitsAllocated = data[3] % 4 == 2 ? 16 : kBits[data[3] % 4];
    layout.bitsStored = data[3] % 4 == 2 ? 12 : layout.bitsAllocated;
    layout.samplesPerPixel = data[4] % 2 == 0 ? 1 : 3;
    layout.pixelRepresentation = (data[4] >> 1) & 1;
    layout.photometricInterpretation = layout.samplesPerPixel == 1 ? "MONOCHROME2" : "RGB";
    const std::uint32_t frames = 1 + data[5] % 3;
    const std::string_view value(reinterpret_cast<const char*>(data) + kLayoutBytes,
                                 size - kLayoutBytes);
    FrameFragments found;
    try {
        found = walkFragments(value, frames, {}, startsImage);
    } catch (const FrameFailure&) {
        // Walk the value as one frame's stream instead, so the decoders see raw streams too.
        found = {{{0, static_cast<std::uint32_t>(value.size())}}};
        if (value.size() > UINT32_MAX) {
            return 0;
        }
    }
    if (found.size() != frames && !(found.size() == 1 && found[0].size() == 1)) {
        std::abort();  // the walk gives the frames asked for, or fails
    }
    std::string stream;
    for (const FragmentSpan& fragment : found.front()) {
        if (fragment.offset > value.size() || fragment.length > value.size() - fragment.offset) {
            std::abort();  // a fragment outside the value
        }
        stream.append(value.substr(fragment.offset, fragment.length));
    }
    try {
        const DecodedFrame frame = decodeFrame(codec, stream, layout);
        if (frame.bytes.size() != layout.frameBytes()) {
            std::abort();  // never a frame of another size than the header's
        }
    } catch (const FrameFailure&) {
    }
    return 0;
}
