// Why the walk rejects a file, as a value: the kind, the top-level element being read and the
// offset of the header at fault; and which bytes count as no DICOM file at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dicom/dicom_parser.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"

namespace pelorin {
namespace {

using test::DicomBuilder;
using test::u16;
using Kind = ReadFailureKind;

// The 128-byte preamble plus the 4 bytes of "DICM": where the first element's header starts after
// preamble().
constexpr std::uint64_t kAfterDicm = 132;

// The expectation is returned by the function that writes the file, because the offset of the
// faulty header is often known only halfway through building it, from size().
struct FailureCase {
    const char* name;
    // Writes the file into the builder and returns what its walk must report.
    std::function<ReadFailure(DicomBuilder&)> build;
};

// ReadFailure is filled in the order kind, group, element, offset. A fault inside a sequence is
// reported with the tag of the outermost element but the offset of the inner header, so the two
// can belong to different elements.
const FailureCase kFailureCases[] = {
    {"empty file",
     [](DicomBuilder&) {
         return ReadFailure{Kind::kNotDicom, 0, 0, 0};
     }},
    {"zero bytes only",
     [](DicomBuilder& b) {
         b.preamble(300, false);
         // No tag was read, hence the zeros; the offset is where the run of zero bytes ends, here
         // the end of the file.
         return ReadFailure{Kind::kNotDicom, 0, 0, 300};
     }},
    {"text file",
     [](DicomBuilder& b) {
         // "pa" "ti" as a tag, an implicit length of " lis": no VR, no group a data set begins
         // with, a length far past the end.
         b.raw("patient list\r\nnobody\r\n");
         return ReadFailure{Kind::kNotDicom, 0x6170, 0x6974, 0};
     }},
    {"report without Pixel Data",
     [](DicomBuilder& b) {
         test::geometry(test::fileMeta(b.preamble()), 2, 2, 16);
         // Nothing is wrong with any one element, so no tag is named and the offset is the end of
         // the file.
         return ReadFailure{Kind::kNoPixelData, 0, 0, b.size()};
     }},
    {"data set without preamble and Pixel Data",
     [](DicomBuilder& b) {
         // One complete element of 10 bytes is enough to count as DICOM without a "DICM", so the
         // answer is not kNotDicom.
         b.implicitElement(0x0008, 0x0060, "CT");
         return ReadFailure{Kind::kNoPixelData, 0, 0, b.size()};
     }},
    {"header cut by the end of the file",
     [](DicomBuilder& b) {
         b.preamble().explicitElement(0x0028, 0x0010, "US", u16(2));
         // Taken before the broken header is written: 132 + 10 = 142. Six of that header's 8 bytes
         // follow, so its tag is known and reported.
         const std::uint64_t cut = b.size();
         b.raw(u16(0x0028) + u16(0x0011) + "US");
         return ReadFailure{Kind::kTruncated, 0x0028, 0x0011, cut};
     }},
    {"data set without preamble cut in a header",
     [](DicomBuilder& b) {
         // The tag as far as it was read: the group.
         b.explicitElement(0x0008, 0x0060, "CS", "CT").raw(u16(0x0010));
         // The CS element takes 8 + 2 bytes, so the cut header starts at 10. Its element number
         // was not reached and stays 0.
         return ReadFailure{Kind::kTruncated, 0x0010, 0, 10};
     }},
    {"sequence cut by the end of the file",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).item("abc");
         // The item itself is whole; what is cut off is the next header, which would start exactly
         // at the end of the file.
         return ReadFailure{Kind::kTruncated, 0x0008, 0x1140, b.size()};
     }},
    {"item cut inside its element's header",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined();
         const std::uint64_t cut = b.size();
         b.raw(u16(0x0008) + u16(0x1150));
         // The offset is that of the header inside the item, 132 + 12 + 8 = 152, while the tag is
         // the sequence's, not (0008,1150).
         return ReadFailure{Kind::kTruncated, 0x0008, 0x1140, cut};
     }},
    {"skipped value longer than the file",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0009, 0x1001, "OB", 1000).raw("short");
         // The offset is that of the element's header at 132, not of its value at 144.
         return ReadFailure{Kind::kLengthPastEnd, 0x0009, 0x1001, kAfterDicm};
     }},
    {"decoded value longer than the file",
     [](DicomBuilder& b) {
         // 2 GiB, a length that would turn negative in a signed 32-bit integer.
         b.preamble().implicitHeader(0x0010, 0x0010, 0x80000000u).raw("Doe^John");
         return ReadFailure{Kind::kLengthPastEnd, 0x0010, 0x0010, kAfterDicm};
     }},
    {"item longer than the file",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength);
         const std::uint64_t item = b.size();
         // The item's header is at 144 and its value at 152. Added in 32 bits, 152 + 0xFFFFFFF8
         // wraps round to 144, the item's own header, and a walk that trusted the sum would read
         // it again and again.
         b.implicitHeader(0xFFFE, 0xE000, 0xFFFFFFF8u).sequenceDelimiter();
         return ReadFailure{Kind::kLengthPastEnd, 0x0008, 0x1140, item};
     }},
    {"non-zero Sequence Delimitation length",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength);
         const std::uint64_t delimiter = b.size();
         b.sequenceDelimiter(4);
         return ReadFailure{Kind::kSequenceDelimiter, 0x0008, 0x1140, delimiter};
     }},
    {"non-zero Item Delimitation length",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0088, 0x0200, "SQ", kUndefinedLength).itemUndefined();
         // The delimiter follows a 12-byte sequence header and an 8-byte item header, so it is at
         // 152.
         const std::uint64_t delimiter = b.size();
         b.itemDelimiter(2).sequenceDelimiter();
         return ReadFailure{Kind::kItemDelimiter, 0x0088, 0x0200, delimiter};
     }},
    {"sequences nested too deep",
     [](DicomBuilder& b) {
         b.preamble();
         std::uint64_t tooDeep = 0;
         // Runs kMaxSequenceDepth + 1 times and leaves tooDeep at the last sequence header. Each
         // level adds 12 + 8 bytes, so that is 132 + 20 * kMaxSequenceDepth. No level is closed,
         // so the depth must be noticed before the missing end is.
         for (int i = 0; i <= kMaxSequenceDepth; ++i) {
             tooDeep = b.size();
             b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined();
         }
         return ReadFailure{Kind::kTooDeep, 0x0008, 0x1140, tooDeep};
     }},
    // The file meta group is read as ever; the data set after it would be read as garbage.
    {"big-endian transfer syntax",
     [](DicomBuilder& b) {
         // The group length counts the bytes after this element: 8 of header and 20 of value.
         b.preamble().explicitElement(0x0002, 0x0000, "UL", test::u32(28));
         const std::uint64_t syntax = b.size();
         // The length 20 is given because a string made from the plain literal would stop at the
         // zero byte that pads the 19 characters to an even length.
         b.explicitElement(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2.2\0", 20));
         // The data set is little-endian and would read well, so it is the transfer syntax that
         // rejects the file.
         test::geometry(b, 2, 2, 16).explicitElement(0x7FE0, 0x0010, "OW", "pixels");
         return ReadFailure{Kind::kBigEndian, 0x0002, 0x0010, syntax};
     }},
    {"deflated transfer syntax",
     [](DicomBuilder& b) {
         // 8 bytes of header and the 22 characters of the UID.
         b.preamble().explicitElement(0x0002, 0x0000, "UL", test::u32(30));
         const std::uint64_t syntax = b.size();
         b.explicitElement(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1.99").raw("\x78\x9c\x01");
         return ReadFailure{Kind::kDeflated, 0x0002, 0x0010, syntax};
     }},
    {"undefined-length OB",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0009, 0x0010, "OB", kUndefinedLength).sequenceDelimiter();
         return ReadFailure{Kind::kTagReadError, 0x0009, 0x0010, kAfterDicm};
     }},
    {"element where an item belongs",
     [](DicomBuilder& b) {
         b.preamble().explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength);
         // At 144, where the walk expects an item or the delimiter and finds an ordinary element.
         const std::uint64_t element = b.size();
         b.explicitElement(0x0008, 0x0060, "CS", "CT");
         return ReadFailure{Kind::kTagReadError, 0x0008, 0x1140, element};
     }},
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Makes one string of all the fields, so a single comparison covers them and a failing test prints
// both sides in full. Tags come out in decimal: (0028,0010) reads as (40,16). "accepted" cannot
// equal the text of a failure.
std::string describe(const std::optional<ReadFailure>& failure) {
    if (!failure) {
        return "accepted";
    }
    return "kind " + std::to_string(static_cast<int>(failure->kind)) + " (" +
           std::to_string(failure->group) + "," + std::to_string(failure->element) + ") at " +
           std::to_string(failure->offset);
}

class WalkFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WalkFailure, NamesItsKindTagAndOffset) {
    DicomBuilder b;
    // Has to run before bytes() is read, as it writes the file as well as returning the
    // expectation.
    const ReadFailure expected = GetParam().build(b);
    MemorySource source(b.bytes());
    SliceHeader record("memory");
    const auto failure = parseDicomBytesFailure(record, source);
    EXPECT_EQ(describe(failure), describe(expected));
}

INSTANTIATE_TEST_SUITE_P(Files, WalkFailure, testing::ValuesIn(kFailureCases),
                         test::NamedAfterCase());

TEST(WalkFailure, EveryTruncationOfASliceIsNamedWithinTheFile) {
    // Cut anywhere before Pixel Data's header, a slice with sequences is broken DICOM (it keeps
    // its "DICM"), failing at a header inside what is left of it.
    DicomBuilder b;
    test::typicalAttributes(test::fileMeta(b.preamble()), true);
    test::forms::iconInNestedSequences(b);
    test::forms::sequenceOfUndefinedItems(b);
    const std::size_t pixelHeader = b.size();
    b.explicitElement(0x7FE0, 0x0010, "OW", "pixels");
    // Shorter prefixes lack a complete "DICM" and are left out. The last cut leaves 11 of the 12
    // bytes of Pixel Data's header; one byte more and the file would be accepted.
    for (std::size_t cut = kAfterDicm; cut < pixelHeader + 12; ++cut) {
        const std::string prefix = b.bytes().substr(0, cut);
        MemorySource source(prefix);
        SliceHeader record("memory");
        const auto failure = parseDicomBytesFailure(record, source);
        // Asserted rather than expected, since the next lines dereference the optional.
        ASSERT_TRUE(failure.has_value()) << "cut at " << cut;
        EXPECT_NE(failure->kind, Kind::kNotDicom) << "cut at " << cut;
        // Equality is allowed: a header missing at the very end is reported at the end.
        EXPECT_LE(failure->offset, cut) << "cut at " << cut;
    }
}

TEST(WalkFailure, AnAcceptedFileHasNone) {
    DicomBuilder b;
    // Six pixel bytes where the geometry calls for 8: the walk does not compare the two.
    test::geometry(b.preamble(), 2, 2, 16).explicitElement(0x7FE0, 0x0010, "OW", "pixels");
    MemorySource source(b.bytes());
    SliceHeader record("memory");
    EXPECT_EQ(parseDicomBytesFailure(record, source), std::nullopt);
}

// 1.2.840.10008.1.2.2.7 begins with the whole big-endian UID, and 1.2.840.10008.1.2.1 is the
// beginning of the deflated one, so the rejected syntaxes have to be matched in full, not by
// prefix.
TEST(WalkFailure, EveryOtherSyntaxIsReadOn) {
    // Little-endian data sets, whatever their pixel data's compression, and syntaxes the table
    // does not know.
    for (const char* syntax : {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.4.70",
                               "1.2.840.10008.1.2.5 ", "1.2.840.10008.1.2.2.7", ""}) {
        DicomBuilder b;
        b.preamble().explicitElement(0x0002, 0x0010, "UI", syntax);
        test::geometry(b, 2, 2, 16).explicitElement(0x7FE0, 0x0010, "OW", "pixels");
        MemorySource source(b.bytes());
        SliceHeader record("memory");
        EXPECT_EQ(parseDicomBytesFailure(record, source), std::nullopt) << syntax;
        // Nineteen characters leave out the trailing space of the padded UID, so the test holds
        // whether or not the reader trims it.
        EXPECT_EQ(record.transferSyntaxUid.substr(0, 19), std::string(syntax).substr(0, 19));
    }
}

}  // namespace
}  // namespace pelorin
