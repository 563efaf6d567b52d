// A picture written as PNG reads back with the same pixels, through an inflater and a PNG
// reader other than the writer's: a picture of greys only as a grey PNG, one with any tinted
// pixel as an RGB one; wide pictures, whose lines go to several parts of the stream, too.
#include <gtest/gtest.h>

#include <string>

#include "output/png_image.h"

// stb's reader, header-only; its own code is not held to this project's warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace pelorin {
namespace {

struct PngCase {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    bool isTinted;
};

TEST(PngImage, ReadsBackWithTheSamePixels) {
    const PngCase cases[] = {
        {"one grey pixel", 1, 1, false},   {"grey", 300, 200, false},
        {"grey, wide", 3000, 100, false},  {"one pixel tinted", 300, 200, true},
        {"tinted, wide", 3000, 100, true},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage image(c.width, c.height);
        std::uint32_t state = 7;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                state = state * 1103515245u + 12345u;
                // Noise in the left half, a ramp in the right.
                const auto grey = static_cast<std::uint8_t>(x < c.width / 2 ? state >> 24 : x + y);
                image.set(x, y, grey, grey, grey);
            }
        }
        if (c.isTinted) {
            image.set(c.width - 1, c.height - 1, 200, 50, 50);
        }
        const std::string bytes = pngBytes(image);
        ASSERT_GT(bytes.size(), 33u);
        // The colour type in the header: 0 grey, 2 RGB.
        EXPECT_EQ(bytes[25], c.isTinted ? 2 : 0);
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                  static_cast<int>(bytes.size()), &width, &height, &channels, 3);
        ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
        EXPECT_EQ(width, static_cast<int>(c.width));
        EXPECT_EQ(height, static_cast<int>(c.height));
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), pixels));
        stbi_image_free(pixels);
    }
}

}  // namespace
}  // namespace pelorin
