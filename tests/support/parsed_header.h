#pragma once

#include <string>

#include "dicom/slice_header.h"
#include "tests/support/dicom_builder.h"

namespace pelorin::test {

// Walks the elements followed by Pixel Data from memory, with the walk's warning lines caught in
// `warnings`; the file must be accepted whatever the values.
SliceHeader parseWithPixelData(const DicomBuilder& elements, std::string& warnings);

}  // namespace pelorin::test
