/*
 * Reads just enough of a compressed stream to learn its image size, component count and bit depth,
 * and compares them with the layout. checkStreamHeader chooses the parser: JPEG 2000 has its size
 * at a fixed place, while JPEG and JPEG-LS need a walk over marker segments. Both parsers fill a
 * StreamImage or throw through noHeader. The byte readers check no bounds, so each parser tests
 * the remaining length before it reads.
 */
#include "pixels/stream_header.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "pixels/frame_failure.h"

namespace pelorin {

namespace {

struct StreamImage {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t components = 0;
    std::uint32_t bits = 0;  // the most of any component
};

// The cast keeps bytes from 0x80 up from turning negative where char is signed.
std::uint32_t byteAt(std::string_view s, std::size_t at) {
    return static_cast<unsigned char>(s[at]);
}
// Most significant byte first, the order of these codecs' headers: FF D8 reads as 0xFFD8.
std::uint32_t u16At(std::string_view s, std::size_t at) {
    return (byteAt(s, at) << 8) | byteAt(s, at + 1);
}
std::uint32_t u32At(std::string_view s, std::size_t at) {
    return (u16At(s, at) << 16) | u16At(s, at + 2);
}

[[noreturn]] void noHeader(FrameCodec codec, const char* what) {
    throw FrameFailure(std::string("its ") + codecName(codec) + " stream " + what);
}

// A JPEG stream's SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC); a JPEG-LS stream's SOF55
// (F7). A start of frame of the other kind is a stream of another codec.
bool isStartOfFrame(FrameCodec codec, std::uint32_t marker) {
    if (codec == FrameCodec::kJpegLs) {
        return marker == 0xF7;
    }
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Lets jpegImage name the mismatch of codecs instead of skipping the segment and reporting a
// missing start of frame.
bool isOtherStartOfFrame(FrameCodec codec, std::uint32_t marker) {
    return !isStartOfFrame(codec, marker) && (isStartOfFrame(FrameCodec::kJpeg, marker) ||
                                              isStartOfFrame(FrameCodec::kJpegLs, marker));
}

// JPEG and JPEG-LS: the marker segments after SOI up to the start of frame.
StreamImage jpegImage(FrameCodec codec, std::string_view s) {
    if (s.size() < 2 || u16At(s, 0) != 0xFFD8) {
        noHeader(codec, "does not begin with its Start of Image marker (FFD8)");
    }
    // At the top of each round `at` is where a marker should begin, and it never exceeds the
    // stream's size, so `s.size() - at` cannot wrap.
    std::size_t at = 2;
    for (;;) {
        // Stops on the last FF of a row: for FF FF C0 it moves one byte, leaving FF C0 as the
        // marker.
        while (at < s.size() && byteAt(s, at) == 0xFF && at + 1 < s.size() &&
               byteAt(s, at + 1) == 0xFF) {
            ++at;  // fill bytes before a marker
        }
        // Four bytes cover the marker and its length field, both read next.
        if (s.size() - at < 4 || byteAt(s, at) != 0xFF) {
            noHeader(codec, "has no start-of-frame marker before its data");
        }
        const std::uint32_t marker = byteAt(s, at + 1);
        const std::uint32_t length = u16At(s, at + 2);
        // The length counts its own two bytes but not the marker's two. A minimum of 2 is what a
        // valid field must hold, and the upper limit keeps the whole segment inside the stream.
        if (length < 2 || length > s.size() - at - 2) {
            noHeader(codec, "has a marker segment that runs past its end");
        }
        if (isOtherStartOfFrame(codec, marker)) {
            noHeader(codec, "is a stream of another codec (its start-of-frame marker)");
        }
        if (isStartOfFrame(codec, marker)) {
            // Length, precision, rows, columns and component count take 2 + 1 + 2 + 2 + 1 = 8
            // bytes, so the reads up to `at + 9` stay within the segment.
            if (length < 8) {
                noHeader(codec, "has a start-of-frame segment too short for its image size");
            }
            StreamImage image;
            image.bits = byteAt(s, at + 4);
            image.rows = u16At(s, at + 5);
            image.columns = u16At(s, at + 7);
            image.components = byteAt(s, at + 9);
            return image;
        }
        // Start of scan or end of image: no frame header can be expected after either.
        if (marker == 0xDA || marker == 0xD9) {
            noHeader(codec, "has no start-of-frame marker before its data");
        }
        // A segment at 2 with length 16 puts the next marker at 20.
        at += 2 + length;
    }
}

// JPEG 2000: the SIZ segment right after SOC.
StreamImage jpeg2000Image(std::string_view s) {
    constexpr FrameCodec codec = FrameCodec::kJpeg2000;
    if (s.size() < 4 || u16At(s, 0) != 0xFF4F || u16At(s, 2) != 0xFF51) {
        noHeader(codec, "does not begin with its SOC and SIZ markers (FF4F FF51)");
    }
    // Offset of the segment's length field, just past the two markers; the offsets below count
    // from it.
    constexpr std::size_t kSiz = 4;
    // The fixed part is 38 bytes and ends with the component count at 36, so everything read
    // before the component loop is present.
    if (s.size() < kSiz + 38) {
        noHeader(codec, "is cut short inside its SIZ segment");
    }
    const std::uint32_t length = u16At(s, kSiz);
    const std::uint32_t components = u16At(s, kSiz + 36);
    // Each component adds 3 bytes, so three need 38 + 9 = 47. This check also bounds the reads of
    // the loop below.
    if (length < 38 + 3 * components || length > s.size() - kSiz) {
        noHeader(codec, "has a SIZ segment that runs past its end");
    }
    const std::uint32_t width = u32At(s, kSiz + 4);
    const std::uint32_t height = u32At(s, kSiz + 8);
    const std::uint32_t left = u32At(s, kSiz + 12);
    const std::uint32_t top = u32At(s, kSiz + 16);
    // Without this the unsigned subtractions below would wrap to huge sizes.
    if (left > width || top > height) {
        noHeader(codec, "places its image outside its reference grid");
    }
    StreamImage image;
    image.columns = width - left;
    image.rows = height - top;
    image.components = components;
    for (std::uint32_t c = 0; c < components; ++c) {
        // The low seven bits hold the depth less one and the top bit marks signed samples: 0x8B
        // gives 11 + 1 = 12 bits.
        image.bits = std::max(image.bits, (byteAt(s, kSiz + 38 + 3 * c) & 0x7F) + 1);
    }
    return image;
}

std::string sizeText(std::uint32_t rows, std::uint32_t columns) {
    return std::to_string(rows) + " x " + std::to_string(columns);
}

}  // namespace

void checkStreamHeader(FrameCodec codec, std::string_view stream, const FrameLayout& layout) {
    const StreamImage image =
        codec == FrameCodec::kJpeg2000 ? jpeg2000Image(stream) : jpegImage(codec, stream);
    const std::string its = std::string("its ") + codecName(codec) + " stream holds ";
    if (image.rows != layout.rows || image.columns != layout.columns) {
        throw FrameFailure(its + "an image of " + sizeText(image.rows, image.columns) +
                           ", not the " + sizeText(layout.rows, layout.columns) +
                           " of Rows and Columns");
    }
    if (image.components != layout.samplesPerPixel) {
        throw FrameFailure(its + std::to_string(image.components) + " samples per pixel, not the " +
                           std::to_string(layout.samplesPerPixel) + " of Samples per Pixel");
    }
    // Compared with the allocated bits, not the stored ones. Zero also covers a JPEG 2000 header
    // without components, whose maximum never rises.
    if (image.bits == 0 || image.bits > layout.bitsAllocated) {
        throw FrameFailure(its + "samples of " + std::to_string(image.bits) +
                           " bits, which samples of Bits Allocated " +
                           std::to_string(layout.bitsAllocated) + " cannot hold");
    }
}

}  // namespace pelorin
