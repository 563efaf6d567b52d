#include "output/png_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "output/parallel_deflate.h"

namespace {

// stb's own deflate is slow; zlib's, linked already, compresses the picture in a fraction of
// the time, in parts on a few threads. stb frees what this returns with its STBIW_FREE, free().
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
    const std::vector<unsigned char> stream =
        pelorin::deflateInParts(data, static_cast<std::size_t>(length));
    auto* packed =
        static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(stream.size(), 1)));
    if (stream.empty() ||
        stream.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        packed == nullptr) {
        std::free(packed);
        return nullptr;
    }
    std::memcpy(packed, stream.data(), stream.size());
    *outLength = static_cast<int>(stream.size());
    return packed;
}

}  // namespace

// stb's writer, header-only, so that the MinGW build takes the same code; its own code is not
// held to this project's warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS zlibCompress
// zlib's CRC-32 takes words at a time, stb's a byte.
#define STBIW_CRC32(buffer, len) static_cast<unsigned int>(crc32(0, buffer, static_cast<uInt>(len)))
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace pelorin {

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// The picture's one channel where every pixel is grey (its three samples equal); else empty.
std::vector<std::uint8_t> greyChannel(const RgbImage& image) {
    std::vector<std::uint8_t> grey(std::size_t{image.width} * image.height);
    const std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0; i < grey.size(); ++i, p += 3) {
        if (p[0] != p[1] || p[0] != p[2]) {
            return {};
        }
        grey[i] = p[0];
    }
    return grey;
}

}  // namespace

std::string pngBytes(const RgbImage& image) {
    std::string bytes;
    if (image.width == 0 || image.height == 0 || image.width > 1u << 15 ||
        image.height > 1u << 15) {
        return bytes;
    }
    // A picture of greys only is written as a grey one: a third of the bytes to compress, and
    // the same pixels read back.
    const std::vector<std::uint8_t> grey = greyChannel(image);
    const int channels = grey.empty() ? 3 : 1;
    const std::uint8_t* pixels = grey.empty() ? image.pixels.data() : grey.data();
    // A preview is made beside every volume: one filter (Sub) for every line instead of
    // trying all five.
    stbi_write_force_png_filter = 1;
    if (stbi_write_png_to_func(append, &bytes, static_cast<int>(image.width),
                               static_cast<int>(image.height), channels, pixels,
                               static_cast<int>(image.width) * channels) == 0) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace pelorin
