// The decoder of the IJG library built for samples of up to 8 bits.
#include <cstdio>

namespace pelorin::ijg8 {
extern "C" {
#include <gdcmjpeg/8/jerror.h>
#include <gdcmjpeg/8/jpeglib.h>
}
}  // namespace pelorin::ijg8

#define PELORIN_IJG_NAMESPACE ijg8
#include "pixels/ijg_frame_decoder.h"
#undef PELORIN_IJG_NAMESPACE

namespace pelorin {

LibraryFrame decodeJpeg8(std::string_view stream, const FrameLayout& layout) {
    return ijg8::decodeIjgFrame(stream, layout);
}

}  // namespace pelorin
