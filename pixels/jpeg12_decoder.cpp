// The decoder of the IJG library built for samples of up to 12 bits.
#include <cstdio>

namespace pelorin::ijg12 {
extern "C" {
#include <gdcmjpeg/12/jerror.h>
#include <gdcmjpeg/12/jpeglib.h>
}
}  // namespace pelorin::ijg12

#define PELORIN_IJG_NAMESPACE ijg12
#include "pixels/ijg_frame_decoder.h"
#undef PELORIN_IJG_NAMESPACE

namespace pelorin {

LibraryFrame decodeJpeg12(std::string_view stream, const FrameLayout& layout) {
    return ijg12::decodeIjgFrame(stream, layout);
}

}  // namespace pelorin
