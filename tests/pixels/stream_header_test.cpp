// The image a JPEG, JPEG-LS or JPEG 2000 stream says it holds, against the frame of the header:
// a stream of another size, of other samples or of another codec is refused before any codec
// decodes it. Streams are headers built marker by marker.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pixels/frame_failure.h"
#include "pixels/stream_header.h"
#include "tests/support/case_name.h"
#include "tests/support/frame_layouts.h"

namespace pelorin {
namespace {

using test::layoutOf;

// Big-endian, the byte order of marker segment fields: 0x0130 (304) becomes the bytes 01 30. Bits
// above the low 16 are masked away, so a larger value is cut, not refused.
std::string be16(std::uint32_t v) {
    return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
// The high half goes first, so 42 becomes 00 00 00 2A. Both halves pass through be16, which keeps
// the byte order in one place.
std::string be32(std::uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}

// SOI, an APP0 segment, then a start of frame `marker` of precision, rows, columns, components.
std::string jpeg(int marker, int bits, int rows, int columns, int components) {
    std::string s = "\xFF\xD8";
    // The segment length counts its own two bytes: 4 is the length field plus "ab". The segment is
    // there so that a reader has to step over it to reach the start of frame at byte 8.
    s += "\xFF\xE0" + be16(4) + "ab";
    // 8 is the fixed part: length 2, precision 1, rows 2, columns 2, component count 1. Each
    // component adds 3 bytes, so one gives a length of 11 and three give 17.
    s += std::string("\xFF") + static_cast<char>(marker) + be16(8 + 3 * components) +
         static_cast<char>(bits) + be16(rows) + be16(columns) + static_cast<char>(components);
    for (int c = 0; c < components; ++c) {
        // The length is given because the last byte is zero; a plain literal would end before it
        // and leave the segment shorter than it claims.
        s += std::string("\x01\x11\x00", 3);
    }
    return s + "\xFF\xD9";
}

// SOC and SIZ of an image at an offset of 2 x 3 in its grid.
std::string jpeg2000(int bits, int rows, int columns, int components) {
    // SIZ stores the far edge of the image on its grid, not its size. For 48 rows of 40 columns it
    // holds 42 and 51, and only taking off the offsets 2 and 3 gives 40 and 48 back.
    std::string siz = be16(0) + be32(columns + 2) + be32(rows + 3) + be32(2) + be32(3) + be32(64) +
                      be32(64) + be32(0) + be32(0) + be16(components);
    for (int c = 0; c < components; ++c) {
        // The stream stores the bit depth less one, so 12 bits are written as 11; the two ones
        // after it are the horizontal and vertical sample spacing.
        siz += std::string(1, static_cast<char>(bits - 1)) + "\x01\x01";
    }
    // The length counts itself but not the marker, hence the 2: one component makes siz 39 bytes
    // and the length 41.
    return "\xFF\x4F\xFF\x51" + be16(static_cast<std::uint32_t>(siz.size() + 2)) + siz + "\xFF\xD9";
}

struct HeaderCase {
    const char* name;
    FrameCodec codec;
    std::string stream;
    FrameLayout layout;
    const char* failure;  // null where the stream is the frame's
};

// GoogleTest finds this by its signature and prints the case's name in a failure, not the raw
// bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class StreamHeaders : public testing::TestWithParam<HeaderCase> {};

TEST_P(StreamHeaders, AreTheFramesOrRefused) {
    const HeaderCase& c = GetParam();
    if (c.failure == nullptr) {
        EXPECT_NO_THROW(checkStreamHeader(c.codec, c.stream, c.layout));
        return;
    }
    try {
        checkStreamHeader(c.codec, c.stream, c.layout);
        ADD_FAILURE() << "no failure, expected: " << c.failure;
    } catch (const FrameFailure& failure) {
        // The whole message is compared, so a change of wording in a refusal has to be made in the
        // table below too.
        EXPECT_EQ(std::string(failure.what()), c.failure);
    }
}

using enum FrameCodec;

// Fewer stream bits than allocated ones are accepted (12 in 16), more are refused (16 in 8). The
// cut streams depend on the builders' byte positions: 12 bytes of JPEG end just after the start of
// frame's length, and 30 bytes of JPEG 2000 end inside the SIZ fields. A change to either builder
// can move those cuts.
const HeaderCase kHeaders[] = {
    {"lossless JPEG of the frame", kJpeg, jpeg(0xC3, 12, 48, 40, 1), layoutOf(48, 40, 16), nullptr},
    {"baseline JPEG in colour", kJpeg, jpeg(0xC0, 8, 4, 6, 3), layoutOf(4, 6, 8, 3), nullptr},
    {"JPEG-LS of the frame", kJpegLs, jpeg(0xF7, 16, 48, 40, 1), layoutOf(48, 40, 16), nullptr},
    {"JPEG 2000 of the frame", kJpeg2000, jpeg2000(12, 48, 40, 1), layoutOf(48, 40, 16), nullptr},
    {"JPEG of other rows", kJpeg, jpeg(0xC3, 16, 24, 40, 1), layoutOf(48, 40, 16),
     "its JPEG stream holds an image of 24 x 40, not the 48 x 40 of Rows and Columns"},
    {"JPEG 2000 of other columns", kJpeg2000, jpeg2000(16, 48, 41, 1), layoutOf(48, 40, 16),
     "its JPEG 2000 stream holds an image of 48 x 41, not the 48 x 40 of Rows and Columns"},
    {"JPEG 2000 in colour for grey samples", kJpeg2000, jpeg2000(8, 4, 4, 3), layoutOf(4, 4, 8),
     "its JPEG 2000 stream holds 3 samples per pixel, not the 1 of Samples per Pixel"},
    {"JPEG-LS of more bits than the samples", kJpegLs, jpeg(0xF7, 16, 4, 4, 1), layoutOf(4, 4, 8),
     "its JPEG-LS stream holds samples of 16 bits, which samples of Bits Allocated 8 cannot "
     "hold"},
    {"a JPEG frame under a JPEG-LS syntax", kJpegLs, jpeg(0xC3, 16, 4, 4, 1), layoutOf(4, 4, 16),
     "its JPEG-LS stream is a stream of another codec (its start-of-frame marker)"},
    {"a JPEG-LS frame under a JPEG syntax", kJpeg, jpeg(0xF7, 16, 4, 4, 1), layoutOf(4, 4, 16),
     "its JPEG stream is a stream of another codec (its start-of-frame marker)"},
    {"no start of image", kJpeg, jpeg(0xC3, 16, 4, 4, 1).substr(2), layoutOf(4, 4, 16),
     "its JPEG stream does not begin with its Start of Image marker (FFD8)"},
    {"a segment past the end", kJpeg, jpeg(0xC3, 16, 4, 4, 1).substr(0, 12), layoutOf(4, 4, 16),
     "its JPEG stream has a marker segment that runs past its end"},
    {"data before any frame", kJpeg, std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), layoutOf(4, 4, 16),
     "its JPEG stream has no start-of-frame marker before its data"},
    {"no SIZ after SOC", kJpeg2000, std::string("\xFF\x4F\xFF\x52\x00\x02", 6), layoutOf(4, 4, 16),
     "its JPEG 2000 stream does not begin with its SOC and SIZ markers (FF4F FF51)"},
    {"a SIZ cut short", kJpeg2000, jpeg2000(16, 4, 4, 1).substr(0, 30), layoutOf(4, 4, 16),
     "its JPEG 2000 stream is cut short inside its SIZ segment"},
};

INSTANTIATE_TEST_SUITE_P(Streams, StreamHeaders, testing::ValuesIn(kHeaders),
                         test::NamedAfterCase());

}  // namespace
}  // namespace pelorin
