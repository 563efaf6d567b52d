#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelorin {

// An 8-bit RGB picture, row after row from the top, three bytes a pixel.
struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width x height x 3

    RgbImage(std::uint32_t w, std::uint32_t h)
        : width(w), height(h), pixels(std::size_t{w} * h * 3) {}
    void set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// The picture as the bytes of a PNG file; empty where it cannot be encoded.
std::string pngBytes(const RgbImage& image);

}  // namespace pelorin
