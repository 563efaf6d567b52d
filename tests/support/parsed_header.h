#pragma once

#include <string>

#include "dicom/slice_header.h"
#include "tests/support/dicom_builder.h"

namespace pelorin::test {

// Walks the elements followed by Pixel Data from memory; `warnings` gets the reader's line for
// each warning the walk counted, as the window's program writes them; the file must be accepted
// whatever the values.
SliceHeader parseWithPixelData(const DicomBuilder& elements, std::string& warnings);

// The reader's lines for the warnings counted in `record`, each ended by a line feed: every
// kind as often as it arose, in the order of the kinds.
std::string warningLines(const SliceHeader& record);

}  // namespace pelorin::test
