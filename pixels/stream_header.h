#pragma once

#include <cstdint>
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

// The bits of the stream's samples as its header gives them (a JPEG stream's precision); throws
// FrameFailure as checkStreamHeader does where the header cannot be read.
std::uint32_t streamPrecision(FrameCodec codec, std::string_view stream);

}  // namespace pelorin
