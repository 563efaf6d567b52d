/*
 * Runs the reader over elements held in memory and turns the warning counts it leaves in the
 * record into text that a test can compare.
 */
#include "tests/support/parsed_header.h"

#include <gtest/gtest.h>

#include "dicom/dicom_parser.h"

namespace pelorin::test {

std::string warningLines(const SliceHeader& record) {
    std::string lines;
    for (std::size_t k = 0; k < kDecodeWarningKinds; ++k) {
        // A kind counted twice gives its line twice; a count of 0 gives none.
        for (std::uint32_t n = 0; n < record.decodeWarnings[k]; ++n) {
            lines += decodeWarningFacts(static_cast<DecodeWarning>(k)).line;
            lines += '\n';
        }
    }
    return lines;
}

SliceHeader parseWithPixelData(const DicomBuilder& elements, std::string& warnings) {
    // Pixel Data goes onto a copy, so the caller's builder stays as it was and can be used again.
    DicomBuilder b = elements;
    b.explicitElement(0x7FE0, 0x0010, "OW", "pixels");
    MemorySource source(b.bytes());
    SliceHeader record("memory");
    testing::internal::CaptureStderr();
    const bool isAccepted = parseDicomBytes(record, source);
    // The reader itself writes nothing: each host tells what it counted.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    warnings = warningLines(record);
    EXPECT_TRUE(isAccepted);
    return record;
}

}  // namespace pelorin::test
