// The failure texts of the element reader, with the tag of the element they concern.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dicom/dicom_parser.h"
#include "dicom/element_failure.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"

namespace pelorin {
namespace {

using test::DicomBuilder;

// Feeds one malformed element at a time to readElement and compares the text of the ElementFailure
// it throws. Each case builds its bytes on demand, and the parameterised test wraps them in a
// MemorySource and an ElementStream before reading. Expected texts that name a tag give it in
// decimal, so (0008,1140) appears as (8,4416).
struct FailureCase {
    const char* name;
    std::function<DicomBuilder()> build;
    std::string text;
};

const FailureCase kFailureCases[] = {
    {"end of file", [] { return DicomBuilder(); }, "Found EOF"},
    {"non-zero Sequence Delimitation length",
     [] {
         // The delimiter claims 4 bytes where 0 is required, which gives #1; a bad item delimiter
         // gives #2.
         DicomBuilder b;
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).sequenceDelimiter(4);
         return b;
     },
     "SQ tag read error - #1 : (8,4416) ERROR."},
    {"non-zero Item Delimitation length",
     [] {
         DicomBuilder b;
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined().itemDelimiter(1);
         return b;
     },
     "SQ tag read error - #2 : (8,4416) ERROR."},
    {"sequence cut by the end of the file",
     [] {
         // The item itself is complete; what is missing is the sequence delimiter, so the search
         // for it meets the end of the file.
         DicomBuilder b;
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).item("abc");
         return b;
     },
     "Found EOF : (8,4416) ERROR."},
    {"undefined-length OB",
     [] {
         // A closing delimiter is present, so the failure comes from OB having an undefined
         // length, not from a missing end.
         DicomBuilder b;
         b.explicitHeader(0x0009, 0x0010, "OB", kUndefinedLength).sequenceDelimiter();
         return b;
     },
     "Tag Read Error."},
    {"decoded attribute of undefined length",
     [] {
         DicomBuilder b;
         b.implicitHeader(0x0028, 0x0010, kUndefinedLength);
         return b;
     },
     "Tag Read Error."},
    {"decoded attribute longer than the file",
     [] {
         // The header claims 2^31 bytes, but only the 8 of Doe^John follow.
         DicomBuilder b;
         b.implicitHeader(0x0010, 0x0010, 0x80000000u).raw("Doe^John");
         return b;
     },
     "Tag Read Error."},
    {"non-item inside a sequence",
     [] {
         // A CS element stands where an item or a delimiter must come.
         DicomBuilder b;
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
             .explicitElement(0x0008, 0x0060, "CS", "CT");
         return b;
     },
     "Tag Read Error."},
};

// Shows a case by its name in test listings.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ElementFailureText : public testing::TestWithParam<FailureCase> {};

TEST_P(ElementFailureText, IsReportedWithItsTag) {
    const DicomBuilder file = GetParam().build();
    MemorySource source(file.bytes());
    ElementStream stream(source);
    SliceHeader record("memory");
    try {
        readElement(record, stream);
        // Reached only if readElement returns normally, which would otherwise let the test pass
        // unchecked.
        FAIL() << "no failure";
    } catch (const ElementFailure& failure) {
        // The expected side is a std::string, so the contents are compared, not pointers.
        EXPECT_EQ(failure.what(), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ElementFailureText, testing::ValuesIn(kFailureCases),
                         test::NamedAfterCase());

TEST(ElementFailureText, TextlessFailureReadsTagReadError) {
    // A failure made without a text still gives a readable what(), while hasText() tells it apart.
    EXPECT_STREQ(ElementFailure().what(), "Tag Read Error.");
    EXPECT_FALSE(ElementFailure().hasText());
}

}  // namespace
}  // namespace pelorin
