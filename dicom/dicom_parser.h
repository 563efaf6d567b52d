#pragma once

#include <array>
#include <cstdint>

#include "dicom/byte_source.h"
#include "dicom/element_stream.h"
#include "dicom/slice_header.h"

namespace pelorin {

inline constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFFu;

// Deepest nesting of undefined-length sequences that the skip follows before it gives up on the
// file; real headers nest a handful of levels.
inline constexpr int kMaxSequenceDepth = 64;

// The two bytes after a tag, taken as a VR.
using VrBytes = std::array<char, 2>;

// Reads one element; false when Pixel Data was reached. Throws ElementFailure.
bool readElement(SliceHeader& record, ElementStream& stream);

// Reads the VR bytes into vr and the length in the form they select.
std::uint32_t readValueLength(ElementStream& stream, VrBytes& vr);

// Skips a value of undefined length, the stream just past its length field. Throws ElementFailure.
void skipUndefinedLength(ElementStream& stream, const VrBytes& vr, int depth = 0);

// The whole walk over a file's bytes: where the elements begin, then readElement until Pixel
// Data. True when Pixel Data was reached; every failure gives false.
bool parseDicomBytes(SliceHeader& record, ByteSource& source);

}  // namespace pelorin
