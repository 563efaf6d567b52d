#include "output/png_image.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// stb's own deflate is slow; zlib's, linked already, compresses the picture in a fraction of
// the time. stb frees what this returns with its STBIW_FREE, free().
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* packed = static_cast<unsigned char*>(std::malloc(size));
    if (packed == nullptr ||
        compress2(packed, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
        std::free(packed);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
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
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace pelorin {

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

std::string pngBytes(const RgbImage& image) {
    std::string bytes;
    if (image.width == 0 || image.height == 0 || image.width > 1u << 15 ||
        image.height > 1u << 15) {
        return bytes;
    }
    const int stride = static_cast<int>(image.width * 3);
    // A preview is made beside every volume: one filter (Sub) for every line instead of
    // trying all five.
    stbi_write_force_png_filter = 1;
    if (stbi_write_png_to_func(append, &bytes, static_cast<int>(image.width),
                               static_cast<int>(image.height), 3, image.pixels.data(),
                               stride) == 0) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace pelorin
