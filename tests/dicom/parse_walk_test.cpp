// Which byte layouts the element walk accepts, and where it finds the pixel data.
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

// Eight bytes, as many as 2 rows of 2 samples at 16 bits take (2 * 2 * 2). The view is built from
// a C string and ends at the first zero byte, so a zero among the pixels would shorten it and
// shift the expected offsets.
constexpr std::string_view kPixels = "\x01\x02\x03\x04\x05\x06\x07\x08";

// Rows 2, Columns 2, Bits Allocated 16 in explicit VR.
DicomBuilder& explicitGeometry(DicomBuilder& b) {
    return test::geometry(b, 2, 2, 16);
}

// The same three values without VRs: each header is a tag and a 4-byte length, so each element
// takes 8 + 2 = 10 bytes.
DicomBuilder& implicitGeometry(DicomBuilder& b) {
    return b.implicitElement(0x0028, 0x0010, u16(2))
        .implicitElement(0x0028, 0x0011, u16(2))
        .implicitElement(0x0028, 0x0100, u16(16));
}

// Ends the data set with explicit Pixel Data; the offset of its first value byte is the size
// before the call plus 12.
DicomBuilder& pixelData(DicomBuilder& b) {
    // OW has the long explicit header: 4 bytes of tag, 2 of VR, 2 reserved and 4 of length, which
    // make the 12.
    return b.explicitElement(0x7FE0, 0x0010, "OW", kPixels);
}

// One row of the table. The pixel position is counted from the end of the file, so preambles and
// elements of whatever size in front leave the expected number alone. A rejected row keeps the
// default, which the test then does not read.
struct WalkCase {
    const char* name;
    std::function<DicomBuilder()> build;
    bool isAccepted;
    // Bytes from the end of the file back to the first pixel byte, when accepted.
    std::uint64_t pixelBytesAtEnd = kPixels.size();
};

// Takes and returns the builder by value: pixelData hands back a reference to the parameter, which
// is copied into the result before the parameter goes away.
DicomBuilder withPixels(DicomBuilder b) {
    return pixelData(b);
}

// A shared form that the walk reads through, then the geometry and Pixel Data.
std::function<DicomBuilder()> readThrough(
    DicomBuilder& (*form)(DicomBuilder&),
    DicomBuilder& (*addGeometry)(DicomBuilder&) = explicitGeometry) {
    // Captured by copy, since the parameters are gone by the time the table's function is called.
    return [form, addGeometry] {
        DicomBuilder b;
        // The form stands first, so a walk that leaves it at the wrong byte misses the geometry
        // and Pixel Data behind it.
        form(b);
        addGeometry(b);
        return withPixels(b);
    };
}

// Accepted layouts come first, rejected ones from "empty file" on. Several rejected rows still end
// in complete Pixel Data, so that the fault in front of it, not a missing image, is what rejects
// them.
const WalkCase kWalkCases[] = {
    {"standard preamble",
     [] {
         DicomBuilder b;
         b.preamble();
         test::fileMeta(b);
         explicitGeometry(b);
         return withPixels(b);
     },
     true},
    {"no preamble, no DICM",
     [] {
         DicomBuilder b;
         explicitGeometry(b);
         return withPixels(b);
     },
     true},
    {"4 zero bytes before DICM",
     [] {
         DicomBuilder b;
         b.preamble(4);
         explicitGeometry(b);
         return withPixels(b);
     },
     true},
    {"200 zero bytes before DICM",
     [] {
         DicomBuilder b;
         b.preamble(200);
         explicitGeometry(b);
         return withPixels(b);
     },
     true},
    {"zero bytes without DICM",
     [] {
         DicomBuilder b;
         // Seven is odd, so the first element starts at an odd offset, with no DICM to mark it.
         b.preamble(7, false);
         explicitGeometry(b);
         return withPixels(b);
     },
     true},
    {"TIFF header in the preamble",
     [] {
         DicomBuilder b;
         test::tiffPreamble(b);
         test::fileMeta(b);
         explicitGeometry(b);
         return withPixels(b);
     },
     true},
    {"explicit meta, implicit data set",
     [] {
         DicomBuilder b;
         b.preamble();
         test::fileMeta(b);
         // The walk has to change from explicit to implicit headers where the meta group ends, and
         // back again for Pixel Data.
         implicitGeometry(b);
         return withPixels(b);
     },
     true},
    {"implicit Pixel Data",
     [] {
         DicomBuilder b;
         implicitGeometry(b);
         // After 30 bytes of geometry and an 8-byte header the value starts at 38; the test gets
         // the same number from the file size, 46 - 8.
         b.implicitElement(0x7FE0, 0x0010, kPixels);
         return b;
     },
     true},
    {"VR forms mixed element by element",
     [] {
         DicomBuilder b;
         // Bits Allocated is left out, so acceptance does not depend on a full geometry.
         b.explicitElement(0x0028, 0x0010, "US", u16(2)).implicitElement(0x0028, 0x0011, u16(2));
         return withPixels(b);
     },
     true},
    {"long-form UT and OF are not implicit lengths", readThrough(test::forms::longFormVrs), true},
    {"SQ of defined-length items", readThrough(test::forms::sequenceOfDefinedItems), true},
    {"SQ of undefined-length items", readThrough(test::forms::sequenceOfUndefinedItems), true},
    {"empty SQ", readThrough(test::forms::emptySequence), true},
    {"SQ of defined length holding anything", readThrough(test::forms::sequenceOfDefinedLength),
     true},
    {"implicit SQ of undefined length",
     readThrough(test::forms::implicitSequence, implicitGeometry), true},
    {"UN of undefined length holding items", readThrough(test::forms::unknownHoldingItems), true},
    {"icon image inside a nested sequence", readThrough(test::forms::iconInNestedSequences), true},
    {"stray delimiters at the top level", readThrough(test::forms::strayDelimiters), true},
    {"encapsulated Pixel Data",
     [] {
         DicomBuilder b;
         explicitGeometry(b);
         // The expected offset is that of the first item's header, 32 bytes before the end, not
         // that of the first compressed byte.
         test::encapsulatedPixelData(b);
         return b;
     },
     true, 8 + 8 + 8 + 8},
    {"Pixel Data without value bytes",
     [] {
         DicomBuilder b;
         explicitGeometry(b);
         // The header is the last thing in the file, so the expected offset equals the file size.
         b.explicitHeader(0x7FE0, 0x0010, "OW", 0);
         return b;
     },
     true, 0},

    {"empty file", [] { return DicomBuilder(); }, false},
    {"zero bytes only",
     [] {
         DicomBuilder b;
         b.preamble(300, false);
         return b;
     },
     false},
    {"preamble and DICM only",
     [] {
         DicomBuilder b;
         b.preamble();
         return b;
     },
     false},
    {"text file",
     [] {
         DicomBuilder b;
         // Read as a little-endian tag, "pa" and "ti" give (6170,6974).
         b.raw("patient list\r\nnobody\r\n");
         return b;
     },
     false},
    {"no Pixel Data (a report)",
     [] {
         DicomBuilder b;
         b.preamble();
         test::fileMeta(b);
         explicitGeometry(b);
         return b;
     },
     false},
    {"value running past the end",
     [] {
         DicomBuilder b;
         // The length promises 1000 bytes where 5 follow.
         b.explicitHeader(0x0008, 0x0008, "UT", 1000).raw("short");
         return b;
     },
     false},
    {"header cut inside Pixel Data's length",
     [] {
         DicomBuilder b;
         explicitGeometry(b);
         // Six of the header's 12 bytes: finding the tag and VR of Pixel Data is not enough
         // without its length.
         b.raw(u16(0x7FE0) + u16(0x0010) + "OW");
         return b;
     },
     false},
    {"SQ without delimiter",
     [] {
         DicomBuilder b;
         // After the item "ab" the walk needs another item or the delimiter, but meets the tag of
         // the geometry.
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).item("ab");
         explicitGeometry(b);
         return withPixels(b);
     },
     false},
    {"item without delimiter",
     [] {
         DicomBuilder b;
         // The item stays open, so the geometry and Pixel Data behind it count as its content and
         // the file ends inside it.
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined();
         explicitGeometry(b);
         return withPixels(b);
     },
     false},
    {"non-zero Sequence Delimitation length",
     [] {
         DicomBuilder b;
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).sequenceDelimiter(4);
         explicitGeometry(b);
         return withPixels(b);
     },
     false},
    {"non-zero Item Delimitation length",
     [] {
         DicomBuilder b;
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
             .itemUndefined()
             .itemDelimiter(2)
             .sequenceDelimiter();
         explicitGeometry(b);
         return withPixels(b);
     },
     false},
    {"undefined-length OB that is not Pixel Data",
     [] {
         DicomBuilder b;
         // The delimiter is there and well formed; it is the VR that may not have an undefined
         // length. SQ and UN may, as the accepted rows show.
         b.explicitHeader(0x0009, 0x1010, "OB", kUndefinedLength).sequenceDelimiter();
         explicitGeometry(b);
         return withPixels(b);
     },
     false},
    {"decoded attribute of undefined length",
     [] {
         DicomBuilder b;
         // An implicit element of undefined length is otherwise read as a sequence, but Instance
         // Number is an attribute whose value gets decoded.
         b.implicitHeader(0x0020, 0x0013, kUndefinedLength);
         explicitGeometry(b);
         return withPixels(b);
     },
     false},
    {"decoded attribute claiming 4 GiB",
     [] {
         DicomBuilder b;
         // Sixteen short of 4 GiB and not the undefined length, so it counts as a real size.
         // Behind the header are 23 bytes: 3 of the name, then 12 and 8 of Pixel Data.
         b.implicitHeader(0x0010, 0x0010, 0xFFFFFFF0u).raw("Doe");
         return withPixels(b);
     },
     false},
    {"sequences nested too deep",
     [] {
         DicomBuilder b;
         // One level more than allowed. The second loop closes every level, so depth is all that
         // is wrong here.
         for (int i = 0; i < kMaxSequenceDepth + 1; ++i)
             b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined();
         for (int i = 0; i < kMaxSequenceDepth + 1; ++i)
             b.itemDelimiter().sequenceDelimiter();
         explicitGeometry(b);
         return withPixels(b);
     },
     false},
};

// Shows a case by its name in test listings.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

// The plain tests below share this name, but googletest lists the table's cases apart from them,
// under Layouts/ParseWalk.
class ParseWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ParseWalk, AcceptsOrRejectsAndFindsPixelData) {
    const WalkCase& c = GetParam();
    const DicomBuilder file = c.build();
    MemorySource source(file.bytes());
    SliceHeader record("memory");
    // Stops here on a mismatch, so the offset is not compared on a record whose walk went the
    // wrong way.
    ASSERT_EQ(parseDicomBytes(record, source), c.isAccepted);
    if (c.isAccepted) {
        EXPECT_EQ(record.pixelDataOffset, file.size() - c.pixelBytesAtEnd);
        // Pixel Data's header lies in front of its value, so a real offset cannot be 0. Without
        // this, a row whose pixelBytesAtEnd equalled the file size would pass with no offset
        // found.
        EXPECT_GT(record.pixelDataOffset, 0u);
    }
}

// Googletest refuses two parameters of the same name in one suite, so a new row needs a name of
// its own.
INSTANTIATE_TEST_SUITE_P(Layouts, ParseWalk, testing::ValuesIn(kWalkCases), test::NamedAfterCase());

TEST(ParseWalk, NestedAttributesAndThoseAfterPixelDataAreNotDecoded) {
    DicomBuilder b;
    // The outer Rows comes before the nested one, so decoding the nested 64 would overwrite 512
    // and show. Instance Number stands only where it must be ignored: 99 inside the item and 7
    // behind Pixel Data.
    b.explicitElement(0x0028, 0x0010, "US", u16(512))
        .explicitHeader(0x0088, 0x0200, "SQ", kUndefinedLength)
        .itemUndefined()
        .explicitElement(0x0028, 0x0010, "US", u16(64))
        .explicitElement(0x0020, 0x0013, "IS", "99")
        .itemDelimiter()
        .sequenceDelimiter()
        .explicitElement(0x7FE0, 0x0010, "OW", kPixels)
        .explicitElement(0x0020, 0x0013, "IS", "7 ");
    MemorySource source(b.bytes());
    SliceHeader record("memory");
    ASSERT_TRUE(parseDicomBytes(record, source));
    EXPECT_EQ(record.rows, 512);
    EXPECT_EQ(record.instanceNumber, 0);
    // A file may hold the number 0 itself, so the presence bit is what tells "absent" from "zero".
    EXPECT_FALSE(record.isPresent(presence::kInstanceNumber));
}

TEST(ParseWalk, EncapsulatedPixelDataIsFlagged) {
    DicomBuilder b;
    // The one item is empty; the offset expected below is where its header starts, right behind
    // the 12 bytes of the OB header.
    b.explicitHeader(0x7FE0, 0x0010, "OB", kUndefinedLength).item("").sequenceDelimiter();
    MemorySource source(b.bytes());
    SliceHeader record("memory");
    ASSERT_TRUE(parseDicomBytes(record, source));
    EXPECT_TRUE(record.isPixelDataEncapsulated);
    EXPECT_EQ(record.pixelDataOffset, 12u);
}

TEST(ParseWalk, ImplicitLengthThatSpellsAVrIsReadAsExplicit) {
    // An implicit element whose 4-byte length begins with the bytes "US" is read as explicit US;
    // with the two zero bytes as its 2-byte length, the walk goes on right after it.
    DicomBuilder b;
    // As an implicit length the bytes "US" 0 0 would be 0x5355, or 21333, far past the end. Read
    // as explicit they are a complete 8-byte header with no value, and Rows starts at offset 8.
    b.raw(u16(0x0009) + u16(0x0001) + "US" + u16(0)).explicitElement(0x0028, 0x0010, "US", u16(3));
    pixelData(b);
    MemorySource source(b.bytes());
    SliceHeader record("memory");
    ASSERT_TRUE(parseDicomBytes(record, source));
    EXPECT_EQ(record.rows, 3);
}

TEST(ParseWalk, EveryTruncationOfAHeaderEndsWithoutCrashOrHang) {
    DicomBuilder b;
    b.preamble();
    test::fileMeta(b);
    b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
        .itemUndefined()
        .explicitElement(0x0008, 0x1150, "UI", "1.2")
        .itemDelimiter()
        .sequenceDelimiter();
    explicitGeometry(b);
    pixelData(b);
    const std::string& bytes = b.bytes();
    // The first cut that keeps the whole Pixel Data header. None of its 8 value bytes are left
    // there, yet the file is accepted: the walk does not ask whether the pixels are complete.
    const std::size_t pixelStart = bytes.size() - kPixels.size();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        MemorySource source(std::string_view(bytes).substr(0, cut));
        SliceHeader record("memory");
        // Cut before the end of Pixel Data's header: rejected; after it: accepted.
        EXPECT_EQ(parseDicomBytes(record, source), cut >= pixelStart) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace pelorin
