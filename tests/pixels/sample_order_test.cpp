// How decoded samples are put in an uncompressed file's order: planes interleaved, full-range
// YCbCr turned into RGB by the standard's formula, signed samples sign-extended.
#include <gtest/gtest.h>

#include <string>

#include "pixels/sample_order.h"

namespace pelorin {
namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string b;
    for (const int v : values) {
        b += static_cast<char>(v);
    }
    return b;
}

TEST(SampleOrder, PlanesBecomePixels) {
    std::string eight = "RRRGGGBBB";
    interleavePlanes(eight, 3, 1);
    EXPECT_EQ(eight, "RGBRGBRGB");
    std::string sixteen = bytes({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0});  // R1 R2 G1 G2 B1 B2
    interleavePlanes(sixteen, 3, 2);
    EXPECT_EQ(sixteen, bytes({1, 0, 3, 0, 5, 0, 2, 0, 4, 0, 6, 0}));
}

// R = Y + 1.402 (Cr - 128), G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr - 128),
// B = Y + 1.772 (Cb - 128), rounded and held to 0 to 255.
TEST(SampleOrder, FullRangeYcbcrBecomesRgb) {
    struct Case {
        int y, cb, cr;
        int r, g, b;
    };
    const Case cases[] = {
        {128, 128, 128, 128, 128, 128},  // grey stays grey
        {76, 85, 255, 254, 0, 0},        // red as JPEG encoders write it
        {150, 44, 21, 0, 255, 1},        // green
        {29, 255, 107, 0, 0, 254},       // blue
        {255, 255, 255, 255, 121, 255},  // beyond the cube: held to 255
        {0, 0, 0, 0, 135, 0},            // and to 0
    };
    for (const Case& c : cases) {
        std::string pixel = bytes({c.y, c.cb, c.cr});
        ybrFullToRgb(pixel);
        EXPECT_EQ(pixel, bytes({c.r, c.g, c.b})) << c.y << " " << c.cb << " " << c.cr;
    }
}

TEST(SampleOrder, SignedSamplesAreSignExtendedFromBitsStored) {
    // 12 bits stored: 0x0FFB is -5, 0x07FF stays 2047, an already extended 0xFFFB stays.
    std::string twelve = bytes({0xFB, 0x0F, 0xFF, 0x07, 0xFB, 0xFF});
    signExtend(twelve, 2, 12);
    EXPECT_EQ(twelve, bytes({0xFB, 0xFF, 0xFF, 0x07, 0xFB, 0xFF}));
    // All bits stored: nothing to extend.
    std::string sixteen = bytes({0xFB, 0x0F});
    signExtend(sixteen, 2, 16);
    EXPECT_EQ(sixteen, bytes({0xFB, 0x0F}));
    // 32-bit samples of 20 bits.
    std::string wide = bytes({0x00, 0x00, 0x08, 0x00});
    signExtend(wide, 4, 20);
    EXPECT_EQ(wide, bytes({0x00, 0x00, 0xF8, 0xFF}));
}

}  // namespace
}  // namespace pelorin
