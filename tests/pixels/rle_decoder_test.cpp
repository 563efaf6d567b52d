// The RLE Lossless decoder, on streams built segment by segment: PackBits runs of both kinds,
// the order of a sample's bytes and of a pixel's samples, and every way a stream can lie about
// the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/frame_failure.h"
#include "pixels/rle_decoder.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/frame_layouts.h"

namespace pelorin {
namespace {

using test::layoutOf;

using test::u32;

// An RLE header of these segments (16 numbers: the count, then each offset), then the segments.
std::string rleStream(const std::vector<std::string>& segments) {
    std::string header = u32(static_cast<std::uint32_t>(segments.size()));
    std::uint32_t at = 64;
    for (std::size_t i = 0; i < 15; ++i) {
        header += u32(i < segments.size() ? at : 0);
        at += i < segments.size() ? static_cast<std::uint32_t>(segments[i].size()) : 0;
    }
    for (const std::string& segment : segments) {
        header += segment;
    }
    return header;
}

struct RleCase {
    const char* name;
    std::string stream;
    FrameLayout layout;
    std::string expected;  // the frame's bytes, where it decodes
    const char* failure;   // the start of the reason, where it does not
};

void PrintTo(const RleCase& c, std::ostream* out) {
    *out << c.name;
}

class RleFrames : public testing::TestWithParam<RleCase> {};

TEST_P(RleFrames, DecodeIntoTheFramesBytesOrSayWhyNot) {
    const RleCase& c = GetParam();
    if (c.failure == nullptr) {
        EXPECT_EQ(decodeRleFrame(c.stream, c.layout), c.expected);
        return;
    }
    try {
        decodeRleFrame(c.stream, c.layout);
        ADD_FAILURE() << "no failure, expected: " << c.failure;
    } catch (const FrameFailure& failure) {
        EXPECT_TRUE(std::string(failure.what()).starts_with(c.failure)) << failure.what();
    }
}

const RleCase kRleCases[] = {
    // Control 2: three literal bytes; control -3 (0xFD): the next byte four times.
    {"literal and repeated runs",
     rleStream({"\x02"
                "abc"
                "\xFD"
                "z"}),
     layoutOf(1, 7, 8), "abczzzz", nullptr},
    {"a padding byte after the last run",
     rleStream({std::string("\x01"
                            "ab"
                            "\x00",
                            4)}),
     layoutOf(1, 2, 8), "ab", nullptr},
    {"the no-op control 0x80 is skipped",
     rleStream({"\x80\x01"
                "ab"}),
     layoutOf(2, 1, 8), "ab", nullptr},
    // Segment 1 holds the high bytes, segment 2 the low ones: 0x0102, 0x0304 little-endian.
    {"16-bit samples from their high byte down", rleStream({"\x01\x01\x03", "\x01\x02\x04"}),
     layoutOf(1, 2, 16), "\x02\x01\x04\x03", nullptr},
    {"colour planes interleaved pixel by pixel",
     rleStream({"\x01"
                "RR",
                "\x01"
                "GG",
                "\x01"
                "BB"}),
     layoutOf(1, 2, 8, 3), "RGBRGB", nullptr},
    {"a stream shorter than its header", std::string(10, '\0'), layoutOf(1, 1, 8), "",
     "its RLE stream of 10 bytes is shorter than an RLE header"},
    {"fewer segments than the samples' bytes",
     rleStream({"\x00"
                "a"}),
     layoutOf(1, 1, 16), "", "its RLE header gives 1 segments, not the frame's 2"},
    {"a segment placed past the stream",
     u32(1) + u32(4096) + std::string(56, '\0') +
         "\x00"
         "a",
     layoutOf(1, 1, 8), "", "its RLE header places segment 1 at offset 4096"},
    {"segments out of order",
     u32(2) + u32(66) + u32(64) + std::string(52, '\0') +
         std::string("\x00"
                     "a\x00"
                     "b",
                     4),
     layoutOf(1, 1, 16), "", "its RLE header places segment 2 at offset 64"},
    {"a segment that ends before its pixels",
     rleStream({std::string("\x00"
                            "a",
                            2)}),
     layoutOf(1, 3, 8), "", "its RLE segment 1 ends after 1 of its 3 bytes"},
    {"a literal run cut short",
     rleStream({"\x05"
                "ab"}),
     layoutOf(1, 6, 8), "", "its RLE segment 1 is cut short inside a run of literal bytes"},
    {"a run of more bytes than the frame",
     rleStream({"\xF0"
                "z"}),
     layoutOf(1, 4, 8), "", "its RLE segment 1 holds more bytes than the frame"},
    {"a repeat without its byte", rleStream({"\xFD"}), layoutOf(1, 4, 8), "",
     "its RLE segment 1 is cut short inside a repeated byte"},
};

INSTANTIATE_TEST_SUITE_P(Streams, RleFrames, testing::ValuesIn(kRleCases), test::NamedAfterCase());

}  // namespace
}  // namespace pelorin
