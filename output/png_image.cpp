#include "output/png_image.h"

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
    if (stbi_write_png_to_func(append, &bytes, static_cast<int>(image.width),
                               static_cast<int>(image.height), 3, image.pixels.data(),
                               stride) == 0) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace pelorin
