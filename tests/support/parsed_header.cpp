#include "tests/support/parsed_header.h"

#include <gtest/gtest.h>

#include "dicom/dicom_parser.h"

namespace pelorin::test {

SliceHeader parseWithPixelData(const DicomBuilder& elements, std::string& warnings) {
    DicomBuilder b = elements;
    b.explicitElement(0x7FE0, 0x0010, "OW", "pixels");
    MemorySource source(b.bytes());
    SliceHeader record("memory");
    testing::internal::CaptureStderr();
    const bool isAccepted = parseDicomBytes(record, source);
    warnings = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(isAccepted);
    return record;
}

}  // namespace pelorin::test
