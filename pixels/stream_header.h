#pragma once

#include <string_view>

#include "pixels/frame_codec.h"
#include "pixels/frame_layout.h"

namespace pelorin {

// Reads the image size a JPEG, JPEG-LS or JPEG 2000 stream gives itself (its start-of-frame or
// SIZ marker) and throws FrameFailure where it has none or where it is not the frame of
// `layout`: other rows or columns, another number of components, more bits than the samples
// hold. The codec libraries take a stream of another size without a word, so the check is ours;
// every marker's length is checked against the stream.
void checkStreamHeader(FrameCodec codec, std::string_view stream, const FrameLayout& layout);

}  // namespace pelorin
