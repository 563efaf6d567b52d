#pragma once

#include <optional>
#include <string_view>

#include "dicom/byte_source.h"
#include "dicom/element_stream.h"
#include "dicom/read_failure.h"
#include "dicom/slice_header.h"

namespace pelorin {

// Deepest nesting of undefined-length sequences that the skip follows before it gives up on the
// file; real headers nest a handful of levels.
inline constexpr int kMaxSequenceDepth = 64;

// The bytes of a decoded value that the record keeps: texts up to this many (the rest is skipped,
// not read) and numbers parsed from this prefix. No attribute of a real header comes near it
// (their values run to a few hundred bytes), and a record's memory does not follow the lengths
// a file claims for its values.
inline constexpr std::uint32_t kKeptValueBytes = 64 * 1024;

// Reads one element; false when Pixel Data was reached. Throws ElementFailure.
bool readElement(SliceHeader& record, ElementStream& stream);

// The whole walk over a file's bytes: where the elements begin, then readElement until Pixel
// Data. Empty when Pixel Data was reached; otherwise why the walk stopped, kNotDicom where the
// bytes never looked like a DICOM file.
// With `isTranscoded`, the bytes are those of transcodedFile: a deflated or big-endian file's
// data set turned into explicit VR little-endian.
std::optional<ReadFailure> parseDicomBytesFailure(SliceHeader& record, ByteSource& source,
                                                  bool isTranscoded = false);

// The walk of a whole file in memory, as a conversion reads it: a file whose meta group names a
// deflated or big-endian data set is walked again, transcoded (transcodedFile).
std::optional<ReadFailure> parseWholeFileFailure(SliceHeader& record, std::string_view file);

// The same walk; true when Pixel Data was reached, every failure gives false.
bool parseDicomBytes(SliceHeader& record, ByteSource& source);

}  // namespace pelorin
