// The attributes that tell repeated volumes apart: how each value becomes the slice's dimensions,
// at the top level and from an enhanced file's functional groups, frame by frame.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "dicom/dicom_parser.h"
#include "dicom/frame_list.h"
#include "dicom/slice_header.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"
#include "tests/support/parsed_header.h"

namespace pelorin {
namespace {

using test::DicomBuilder;
using D = SliceDimensions;

// FD values, little-endian.
std::string f64(std::initializer_list<double> values) {
    // The bytes are taken out by shifts, lowest first, so the result does not depend on the host's
    // byte order. Each value adds exactly 8 bytes: 1000.0 has the bits 0x408F400000000000 and
    // becomes 00 00 00 00 00 40 8F 40.
    std::string bytes;
    for (const double value : values) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int k = 0; k < 8; ++k) {
            bytes += static_cast<char>((bits >> (8 * k)) & 0xFF);
        }
    }
    return bytes;
}

// Builds an expected value from a default D: the mask is stored as given, then each setter runs in
// turn on the same object. The mask is not derived from the setters, so a case has to name the bit
// of every field it sets.
D dimensions(std::uint8_t present, auto&&... set) {
    D d;
    d.present = present;
    (set(d), ...);
    return d;
}

// One row of the table: the elements to parse and the dimensions they must give. A row that
// expects D{} says that none of its values may be taken.
struct DimensionCase {
    const char* name;
    DicomBuilder elements;
    D expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// DimensionCase; without it a failure would dump the struct's raw bytes.
void PrintTo(const DimensionCase& c, std::ostream* os) {
    *os << c.name;
}

const DimensionCase kCases[] = {
    {"every attribute at the top level",
     DicomBuilder()
         .explicitElement(0x0018, 0x0086, "IS", "2 ")
         .explicitElement(0x0018, 0x1060, "DS", "412.5 ")
         .explicitElement(0x0018, 0x9087, "FD", f64({1000.0}))
         .explicitElement(0x0018, 0x9089, "FD", f64({0.6, -0.8, 0.0}))
         .explicitElement(0x0020, 0x0012, "IS", "12")
         .explicitElement(0x0020, 0x0100, "IS", " 3")
         .explicitElement(0x0020, 0x0110, "DS", "55.5"),
     dimensions(D::kAll,
                [](D& d) {
                    d.echoNumber = 2;
                    // 412.5 and 55.5 have exact float forms, so comparing for equality is sound
                    // here.
                    d.triggerTime = 412.5f;
                    d.bValue = 1000.0f;
                    // Directions are held as whole numbers, each component times 30000: 0.6 gives
                    // 18000 and -0.8 gives -24000.
                    d.gradientOrientation = {18000, -24000, 0};
                    d.acquisitionNumber = 12;
                    d.temporalPositionIdentifier = 3;
                    d.temporalResolution = 55.5f;
                })},
    {"implicit VR, by tag",
     DicomBuilder()
         .implicitElement(0x0018, 0x9087, f64({50.0}))
         .implicitElement(0x0020, 0x0100, "7"),
     dimensions(D::kBValue | D::kTemporalPositionIdentifier,
                [](D& d) {
                    // An implicit element carries no VR, so the tag alone must tell the reader
                    // that these 8 bytes are a double and that the next value is text.
                    d.bValue = 50.0f;
                    d.temporalPositionIdentifier = 7;
                })},
    {"values that hold no number, too few bytes or numbers out of range",
     DicomBuilder()
         .explicitElement(0x0018, 0x0086, "IS", "40000")
         .explicitElement(0x0018, 0x1060, "DS", "")
         .explicitElement(0x0018, 0x9087, "FD", f64({1000.0}).substr(0, 4))
         .explicitElement(0x0018, 0x9089, "FD", f64({0.0, 1.0}))
         .explicitElement(0x0020, 0x0012, "IS", "  "),
     D{}},
    {"a direction beyond one",
     DicomBuilder().explicitElement(0x0018, 0x9089, "FD", f64({1.5, 0, 0})), D{}},
    {"a later value that is not read takes the earlier one's place",
     DicomBuilder()
         .explicitElement(0x0020, 0x0012, "IS", "4")
         .explicitElement(0x0020, 0x0100, "IS", "2")
         .explicitElement(0x0020, 0x0100, "IS", "x"),
     dimensions(D::kAcquisitionNumber, [](D& d) { d.acquisitionNumber = 4; })},
};

class DimensionValues : public testing::TestWithParam<DimensionCase> {};

// The warnings must stay empty for the unreadable values too: they are dropped silently and the
// parse goes on.
TEST_P(DimensionValues, BecomeTheSlicesDimensions) {
    std::string warnings;
    const SliceHeader record = test::parseWithPixelData(GetParam().elements, warnings);
    EXPECT_EQ(record.dimensions(), GetParam().expected);
    EXPECT_EQ(warnings, "");
}

INSTANTIATE_TEST_SUITE_P(Values, DimensionValues, testing::ValuesIn(kCases),
                         test::NamedAfterCase());

// An enhanced MR of two frames: the shared MR Diffusion's b-value, each frame's own gradient
// direction (in a sequence of defined and of undefined length) and trigger delay, over the top
// level's Echo Number.
TEST(DimensionValues, OfFramesComeFromTheirGroupsOverTheSharedOnes) {
    // Wraps one item in a sequence of defined length. The 8 added bytes are the item's own tag and
    // length: a 16-byte item gives a sequence length of 24.
    const auto macro = [](std::uint16_t group, std::uint16_t element, const DicomBuilder& item) {
        DicomBuilder b;
        b.explicitHeader(group, element, "SQ", static_cast<std::uint32_t>(item.size() + 8))
            .item(item.bytes());
        return b;
    };
    DicomBuilder sharedDiffusion;
    sharedDiffusion.explicitElement(0x0018, 0x9087, "FD", f64({1000.0}));
    DicomBuilder shared = macro(0x0018, 0x9117, sharedDiffusion);

    // The direction sits two sequences deep, so macro is applied twice, from the inside out.
    DicomBuilder firstDirection;
    firstDirection.explicitElement(0x0018, 0x9089, "FD", f64({1.0, 0.0, 0.0}));
    DicomBuilder firstDiffusion = macro(0x0018, 0x9076, firstDirection);
    DicomBuilder first = macro(0x0018, 0x9117, firstDiffusion);

    // The b-value here competes with the shared 1000. The direction's sequence declares no length,
    // so its end is known only by the delimiters, the item's before the sequence's.
    DicomBuilder secondDiffusion;
    secondDiffusion.explicitElement(0x0018, 0x9087, "FD", f64({500.0}))
        .explicitHeader(0x0018, 0x9076, "SQ", kUndefinedLength)
        .itemUndefined()
        .explicitElement(0x0018, 0x9089, "FD", f64({0.0, -1.0, 0.0}))
        .itemDelimiter()
        .sequenceDelimiter();
    DicomBuilder cardiac;
    cardiac.explicitElement(0x0020, 0x9153, "FD", f64({30.0}));
    DicomBuilder second = macro(0x0018, 0x9117, secondDiffusion);
    // Appended as raw bytes, the second sequence becomes a sibling of the first within the same
    // frame's item.
    second.raw(macro(0x0018, 0x9118, cardiac).bytes());

    DicomBuilder file;
    // Two frames of 2 x 2 pixels at 16 bits need 8 bytes each, hence the 16 bytes of Pixel Data.
    // The per-frame sequence holds two items, so its length adds two 8-byte item headers.
    test::geometry(file, 2, 2, 16)
        .explicitElement(0x0018, 0x0086, "IS", "3")
        .explicitElement(0x0028, 0x0008, "IS", "2 ")
        .explicitHeader(0x5200, 0x9229, "SQ", static_cast<std::uint32_t>(shared.size() + 8))
        .item(shared.bytes())
        .explicitHeader(0x5200, 0x9230, "SQ",
                        static_cast<std::uint32_t>(first.size() + second.size() + 16))
        .item(first.bytes())
        .item(second.bytes())
        .explicitElement(0x7FE0, 0x0010, "OW", std::string(16, '\x01'));
    MemorySource source(file.bytes());
    SliceHeader header("memory");
    ASSERT_TRUE(parseDicomBytes(header, source));
    header.fileSize = file.size();  // as the parse of a file sets it
    const FrameListing listing = listFrames(header);
    // Must stop the test on a mismatch, since seen[0] and seen[1] are indexed below.
    ASSERT_EQ(listing.frames.size(), 2u);
    std::vector<D> seen;
    for (const FrameOfFile& frame : listing.frames) {
        // Each frame starts from a fresh copy of the file's header, so the values of one frame
        // cannot carry over into the next.
        SliceHeader slice = header;
        applyFrame(frame, slice);
        seen.push_back(slice.dimensions());
    }
    // The first frame has no b-value of its own and gets the shared 1000. It has no trigger delay
    // either, so that bit must stay clear.
    EXPECT_EQ(seen[0], dimensions(D::kEchoNumber | D::kBValue | D::kGradientOrientation, [](D& d) {
                  d.echoNumber = 3;
                  d.bValue = 1000.0f;
                  d.gradientOrientation = {30000, 0, 0};
              }));
    // The second frame's own 500 wins over the shared 1000, and its delay of 30 fills the same
    // field as the top-level Trigger Time of the first test.
    EXPECT_EQ(seen[1],
              dimensions(D::kEchoNumber | D::kBValue | D::kGradientOrientation | D::kTriggerTime,
                         [](D& d) {
                             d.echoNumber = 3;
                             d.bValue = 500.0f;
                             d.gradientOrientation = {0, -30000, 0};
                             d.triggerTime = 30.0f;
                         }));
}

}  // namespace
}  // namespace pelorin
