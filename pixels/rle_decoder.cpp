/*
 * Unpacks an RLE frame straight into its final interleaved layout, without a buffer per segment.
 * The header is checked first: its segment count must match the layout and its offsets must ascend
 * within the stream. Each segment then supplies one byte position of one sample for the whole
 * image, and is written with a stride of one pixel, so that the segments together fill the frame.
 */
#include "pixels/rle_decoder.h"

#include <array>
#include <cstdint>

#include "dicom/little_endian.h"
#include "pixels/frame_failure.h"

namespace pelorin {

namespace {

// The segment count and 15 offsets, 4 bytes each: 16 * 4 = 64.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::uint32_t kMostSegments = 15;

// Unpacks one PackBits segment into `pixels` bytes, the n-th of them at out[n * stride]. A
// segment may end in a padding byte past its pixels; one that ends before them is broken.
void unpackSegment(std::string_view segment, std::size_t segmentNumber, std::uint64_t pixels,
                   char* out, std::uint64_t stride) {
    // `done` counts bytes written and `at` bytes read. The lambda captures `done` by reference, so
    // its message gives the progress at the moment of failure.
    std::uint64_t done = 0;
    std::size_t at = 0;
    const auto fail = [&](const char* what) {
        throw FrameFailure("its RLE segment " + std::to_string(segmentNumber) + " " + what +
                           " after " + std::to_string(done) + " of its " + std::to_string(pixels) +
                           " bytes");
    };
    // Stops once the pixels are filled, so bytes left over in the segment are not looked at.
    while (done < pixels) {
        if (at >= segment.size()) {
            fail("ends");
        }
        // The signed value selects the action: 2 copies the next 3 bytes, -2 (FE) repeats the next
        // byte 3 times, and -128 matches neither branch and consumes only itself.
        const auto control = static_cast<signed char>(segment[at++]);
        if (control >= 0) {
            const std::uint64_t literal = static_cast<std::uint64_t>(control) + 1;
            // `at` never passes the segment's size, so the subtraction cannot wrap.
            if (literal > segment.size() - at) {
                fail("is cut short inside a run of literal bytes");
            }
            // Checked before the copy, which keeps every write within this segment's `pixels`
            // positions.
            if (literal > pixels - done) {
                fail("holds more bytes than the frame");
            }
            for (std::uint64_t i = 0; i < literal; ++i) {
                out[(done + i) * stride] = segment[at + i];
            }
            at += static_cast<std::size_t>(literal);
            done += literal;
        } else if (control != -128) {
            const std::uint64_t repeat = 1 - static_cast<std::int64_t>(control);
            if (at >= segment.size()) {
                fail("is cut short inside a repeated byte");
            }
            if (repeat > pixels - done) {
                fail("holds more bytes than the frame");
            }
            const char value = segment[at++];
            for (std::uint64_t i = 0; i < repeat; ++i) {
                out[(done + i) * stride] = value;
            }
            done += repeat;
        }
    }
}

}  // namespace

std::string decodeRleFrame(std::string_view stream, const FrameLayout& layout) {
    if (stream.size() < kHeaderBytes) {
        throw FrameFailure("its RLE stream of " + std::to_string(stream.size()) +
                           " bytes is shorter than an RLE header");
    }
    const std::uint64_t sampleBytes = layout.bytesPerSample();
    const std::uint64_t samples = layout.samplesPerPixel;
    const std::uint64_t needed = sampleBytes * samples;
    const std::uint32_t segments = littleEndianU32(stream, 0);
    // The limit of 15 also keeps the loop below inside `offsets`. A frame of three 16-bit samples
    // needs 2 * 3 = 6 segments.
    if (segments != needed || segments == 0 || segments > kMostSegments) {
        throw FrameFailure("its RLE header gives " + std::to_string(segments) +
                           " segments, not the frame's " + std::to_string(needed));
    }
    std::array<std::uint32_t, kMostSegments + 1> offsets{};
    for (std::uint32_t s = 0; s < segments; ++s) {
        offsets[s] = littleEndianU32(stream, 4 + 4 * std::size_t{s});
        // Ascending offsets keep the segment lengths computed below from wrapping. Equal offsets
        // pass and give an empty segment, which unpackSegment rejects if there are pixels to fill.
        const bool isOrdered = s == 0 ? offsets[s] >= kHeaderBytes : offsets[s] >= offsets[s - 1];
        if (!isOrdered || offsets[s] > stream.size()) {
            throw FrameFailure("its RLE header places segment " + std::to_string(s + 1) +
                               " at offset " + std::to_string(offsets[s]) +
                               ", outside the stream's " + std::to_string(stream.size()) +
                               " bytes or before the segment ahead of it");
        }
    }
    // The extra entry ends the last segment, so that each length is the next offset less its own.
    offsets[segments] = static_cast<std::uint32_t>(stream.size());
    const std::uint64_t pixels = std::uint64_t{layout.rows} * layout.columns;
    std::string frame(static_cast<std::size_t>(layout.frameBytes()), '\0');
    for (std::uint32_t s = 0; s < segments; ++s) {
        // Segments run sample by sample, each from its most significant byte down.
        const std::uint64_t sample = s / sampleBytes;
        // With three 16-bit samples, segment index 3 is sample 1, byte 2 - 1 - 1 = 0: it starts at
        // frame byte 2 and moves 6 bytes a pixel.
        const std::uint64_t byteInSample = sampleBytes - 1 - s % sampleBytes;
        unpackSegment(stream.substr(offsets[s], offsets[s + 1] - offsets[s]), s + 1, pixels,
                      frame.data() + sample * sampleBytes + byteInSample, needed);
    }
    return frame;
}

}  // namespace pelorin
