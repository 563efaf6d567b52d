// The decoder of the IJG library built for samples of up to 16 bits.
#include <cstdio>

namespace pelorin::ijg16 {
extern "C" {
#include <gdcmjpeg/16/jerror.h>
#include <gdcmjpeg/16/jpeglib.h>
}
}  // namespace pelorin::ijg16

#define PELORIN_IJG_NAMESPACE ijg16
#include "pixels/ijg_frame_decoder.h"
#undef PELORIN_IJG_NAMESPACE

namespace pelorin {

LibraryFrame decodeJpeg16(std::string_view stream, const FrameLayout& layout) {
    return ijg16::decodeIjgFrame(stream, layout);
}

}  // namespace pelorin
