// How each attribute's value bytes become the record's field and presence bit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "dicom/dicom_parser.h"
#include "dicom/slice_header.h"
#include "dicom/value_decoders.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/parsed_header.h"

namespace pelorin {
namespace {

using test::DicomBuilder;
using test::u16;

// Builds the input of a case that needs a single element. The value is a std::string so that zero
// bytes inside it survive, and no preamble is added here.
DicomBuilder one(std::uint16_t group, std::uint16_t element, const char* vr, std::string value) {
    DicomBuilder b;
    b.explicitElement(group, element, vr, value);
    return b;
}

// One row of the table: the elements to parse, a check on the resulting record and the exact
// warning text expected.
struct DecodeCase {
    const char* name;
    DicomBuilder elements;
    std::function<void(const SliceHeader&)> check;
    // Empty by default, so a row that names no warning also asserts that decoding it stays silent.
    std::string warning = "";
};

const DecodeCase kDecodeCases[] = {
    {"text keeps trailing space", one(0x0010, 0x0010, "PN", "Doe^John "),
     [](const SliceHeader& h) {
         // The record keeps the text as it stands in the file, padding included. Dropping the
         // padding is left to utf8FromDicomText.
         EXPECT_EQ(h.patientName, "Doe^John ");
         EXPECT_TRUE(h.isPresent(presence::kPatientName));
     }},
    {"UID keeps its zero byte", one(0x0020, 0x000E, "UI", std::string("1.2.3\0", 6)),
     [](const SliceHeader& h) { EXPECT_EQ(h.seriesInstanceUid, std::string("1.2.3\0", 6)); }},
    {"series description", one(0x0008, 0x103E, "LO", "Thorax 1.0 B31f"),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.seriesDescription, "Thorax 1.0 B31f");
         EXPECT_TRUE(h.isPresent(presence::kSeriesDescription));
     }},
    {"a long description is cut, not kept whole",
     DicomBuilder().implicitElement(0x0008, 0x103E, std::string(kKeptValueBytes + 10, 'd')),
     [](const SliceHeader& h) {
         // The value is ten bytes longer than the limit, and exactly the first kKeptValueBytes of
         // it remain.
         EXPECT_EQ(h.seriesDescription, std::string(kKeptValueBytes, 'd'));
     }},
    {"media storage class of the file meta group",
     one(0x0002, 0x0002, "UI", std::string("1.2.840.10008.1.3.10\0", 21)),
     [](const SliceHeader& h) {
         // Twenty characters and the zero byte make 21. The length has to be given, or the string
         // would stop before the zero.
         EXPECT_EQ(h.mediaStorageSopClassUid, std::string("1.2.840.10008.1.3.10\0", 21));
         EXPECT_TRUE(h.isPresent(presence::kMediaStorageSopClassUid));
     }},
    {"later text wins",
     DicomBuilder()
         .explicitElement(0x0008, 0x0060, "CS", "MR")
         .explicitElement(0x0008, 0x0060, "CS", "CT"),
     [](const SliceHeader& h) { EXPECT_EQ(h.modality, "CT"); }},
    {"study date", one(0x0008, 0x0020, "DA", "20100608"),
     [](const SliceHeader& h) {
         // The first eight characters are cut 4, 2 and 2 and joined by slashes, whatever they are:
         // "2010.06.08" gives "2010", ".0" and "6.", and its last two characters are lost. Of the
         // joined text only the first word is kept: "1999 101" becomes "1999/ 1/01" and ends at
         // the space as "1999/", while eight spaces leave just "/".
         EXPECT_EQ(h.studyDate, "2010/06/08");
         EXPECT_TRUE(h.isPresent(presence::kStudyDate));
     }},
    {"old dotted date", one(0x0010, 0x0030, "DA", "2010.06.08"),
     [](const SliceHeader& h) { EXPECT_EQ(h.patientBirthDate, "2010/.0/6."); }},
    {"date word ends at a space", one(0x0008, 0x0020, "DA", "1999 101"),
     [](const SliceHeader& h) { EXPECT_EQ(h.studyDate, "1999/"); }},
    {"date of eight spaces", one(0x0008, 0x0020, "DA", "        "),
     [](const SliceHeader& h) { EXPECT_EQ(h.studyDate, "/"); }},
    {"empty date holds no date", one(0x0008, 0x0020, "DA", ""),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.studyDate, "");
         EXPECT_FALSE(h.isPresent(presence::kStudyDate));
     }},
    {"short date holds no date", one(0x0008, 0x0020, "DA", "2010"),
     [](const SliceHeader& h) {
         // Four characters are too few to cut into a date, so the year is not kept on its own and
         // the bit stays clear, with no warning.
         EXPECT_EQ(h.studyDate, "");
         EXPECT_FALSE(h.isPresent(presence::kStudyDate));
     }},
    {"instance number with leading space", one(0x0020, 0x0013, "IS", " 12"),
     [](const SliceHeader& h) { EXPECT_EQ(h.instanceNumber, 12); }},
    {"instance number 12a", one(0x0020, 0x0013, "IS", "12a"),
     [](const SliceHeader& h) { EXPECT_EQ(h.instanceNumber, 12); }},
    {"negative instance number", one(0x0020, 0x0013, "IS", "-3"),
     [](const SliceHeader& h) { EXPECT_EQ(h.instanceNumber, -3); }},
    {"empty instance number", one(0x0020, 0x0013, "IS", ""),
     [](const SliceHeader& h) {
         // Unlike an empty date, an empty integer counts as present and reads as 0, so the bit
         // does not tell a written zero from an empty value.
         EXPECT_EQ(h.instanceNumber, 0);
         EXPECT_TRUE(h.isPresent(presence::kInstanceNumber));
     }},
    {"integer beyond 32 bits saturates", one(0x0020, 0x0011, "IS", "99999999999"),
     [](const SliceHeader& h) { EXPECT_EQ(h.seriesNumber, 2147483647); }},
    {"rescale intercept", one(0x0028, 0x1052, "DS", "-1024.25"),
     [](const SliceHeader& h) {
         // -1024.25 has an exact binary form, so plain equality is enough here.
         EXPECT_EQ(h.rescaleIntercept, -1024.25);
         EXPECT_TRUE(h.isPresent(presence::kRescaleIntercept));
     }},
    {"rescale slope 0.5 is a half", one(0x0028, 0x1053, "DS", "0.5 "),
     [](const SliceHeader& h) {
         // An integer decoder would turn this slope into 0. The padding space after the number
         // does no harm.
         EXPECT_EQ(h.rescaleSlope, 0.5);
         EXPECT_TRUE(h.isPresent(presence::kRescaleSlope));
     }},
    {"rescale slope with an exponent", one(0x0028, 0x1053, "DS", " 2.5E-1"),
     [](const SliceHeader& h) { EXPECT_EQ(h.rescaleSlope, 0.25); }},
    {"slice thickness", one(0x0018, 0x0050, "DS", "1.25"),
     [](const SliceHeader& h) { EXPECT_DOUBLE_EQ(h.sliceThickness, 1.25); }},
    {"decimal 1e999 is infinite", one(0x0020, 0x1041, "DS", "1e999 "),
     [](const SliceHeader& h) { EXPECT_TRUE(std::isinf(h.sliceLocation)); }},
    {"decimal nan", one(0x0018, 0x0088, "DS", "nan "),
     [](const SliceHeader& h) { EXPECT_TRUE(std::isnan(h.spacingBetweenSlices)); }},
    {"decimal text without number", one(0x0018, 0x0050, "DS", "abc "),
     [](const SliceHeader& h) { EXPECT_EQ(h.sliceThickness, 0.0); }},
    {"very long decimal", one(0x0018, 0x0050, "DS", "0." + std::string(3000, '5')),
     [](const SliceHeader& h) { EXPECT_DOUBLE_EQ(h.sliceThickness, 0.5555555555555556); }},
    {"image position with padding", one(0x0020, 0x0032, "DS", "-125.0\\-125.0\\-300.5 "),
     [](const SliceHeader& h) {
         // Each "\\" in the source is a single backslash in the value, the separator between its
         // parts.
         EXPECT_EQ(h.imagePosition, (std::array<double, 3>{-125.0, -125.0, -300.5}));
         EXPECT_TRUE(h.isPresent(presence::kImagePosition));
     }},
    {"image position with two values", one(0x0020, 0x0032, "DS", "1\\2 "),
     [](const SliceHeader& h) {
         // All three parts or none: the 1 and the 2 that could be read are not stored, and the
         // missing third part causes a warning.
         EXPECT_EQ(h.imagePosition, (std::array<double, 3>{}));
         EXPECT_FALSE(h.isPresent(presence::kImagePosition));
     },
     "WARNNING: Image Position Tag NOT read\n"},
    {"image orientation of six cosines", one(0x0020, 0x0037, "DS", "1\\0\\0\\0\\0.9272\\-0.3746 "),
     [](const SliceHeader& h) {
         // Compared exactly, so the decoder must round 0.9272 and -0.3746 to the same doubles as
         // the compiler does.
         EXPECT_EQ(h.imageOrientation, (std::array<double, 6>{1, 0, 0, 0, 0.9272, -0.3746}));
         EXPECT_TRUE(h.isPresent(presence::kImageOrientation));
     }},
    // Any other value leaves the field and the bit clear, and warns of nothing.
    {"image orientation of five", one(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1 "),
     [](const SliceHeader& h) {
         // The zeros show that the parts read before the count proved wrong do not reach the
         // field.
         EXPECT_EQ(h.imageOrientation, (std::array<double, 6>{}));
         EXPECT_FALSE(h.isPresent(presence::kImageOrientation));
     }},
    {"image orientation of seven", one(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0\\0 "),
     [](const SliceHeader& h) { EXPECT_FALSE(h.isPresent(presence::kImageOrientation)); }},
    {"image orientation with an empty part", one(0x0020, 0x0037, "DS", "1\\0\\0\\\\1\\0"),
     [](const SliceHeader& h) { EXPECT_FALSE(h.isPresent(presence::kImageOrientation)); }},
    {"image orientation with a word", one(0x0020, 0x0037, "DS", "1\\0\\0\\0\\one\\0"),
     [](const SliceHeader& h) { EXPECT_FALSE(h.isPresent(presence::kImageOrientation)); }},
    {"image orientation of signed and bare points",
     one(0x0020, 0x0037, "DS", " +1\\-.0\\0\\0\\.5\\-1e0"),
     [](const SliceHeader& h) {
         // "-.0" yields a negative zero, which compares equal to the 0 expected. A leading space,
         // a plus sign, a bare point and an exponent are all accepted in a part.
         EXPECT_EQ(h.imageOrientation, (std::array<double, 6>{1, 0, 0, 0, 0.5, -1}));
         EXPECT_TRUE(h.isPresent(presence::kImageOrientation));
     }},
    {"window center of three", one(0x0028, 0x1050, "DS", "40\\50\\60 "),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.windowCenter, (std::array<std::int32_t, 3>{40, 50, 60}));
     }},
    {"window center of decimals", one(0x0028, 0x1050, "DS", "40.5\\50\\60 "),
     [](const SliceHeader& h) {
         // 40.5 is stored as 40, and its fraction does not keep 50 and 60 from being read.
         EXPECT_EQ(h.windowCenter, (std::array<std::int32_t, 3>{40, 50, 60}));
     }},
    {"window center of four", one(0x0028, 0x1050, "DS", "1\\2\\3\\4 "),
     [](const SliceHeader& h) {
         // The first three values are kept and the fourth is dropped without a warning, whereas an
         // image orientation with a part too many is rejected as a whole.
         EXPECT_EQ(h.windowCenter, (std::array<std::int32_t, 3>{1, 2, 3}));
     }},
    {"window center of one", one(0x0028, 0x1050, "DS", "40"),
     [](const SliceHeader& h) {
         // A lone 40 is not put into the first slot: the field stays zero and a warning is given.
         // Code that uses the window must look at the bit, since the zeros alone say nothing.
         EXPECT_FALSE(h.isPresent(presence::kWindowCenter));
         EXPECT_EQ(h.windowCenter, (std::array<std::int32_t, 3>{}));
     },
     "WARNNING: Window Center Tag NOT read\n"},
    {"window width of two", one(0x0028, 0x1051, "DS", "40\\50 "),
     [](const SliceHeader& h) { EXPECT_FALSE(h.isPresent(presence::kWindowWidth)); },
     "WARNNING: Window Width Tag NOT read\n"},
    {"pixel spacing", one(0x0028, 0x0030, "DS", "1.25\\1.25 "),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.pixelSpacing, (std::array<double, 2>{1.25, 1.25}));
         EXPECT_TRUE(h.isPresent(presence::kPixelSpacing));
     }},
    {"pixel spacing 0.5 alone", one(0x0028, 0x0030, "DS", "0.5 "),
     [](const SliceHeader& h) { EXPECT_FALSE(h.isPresent(presence::kPixelSpacing)); },
     "WARNNING: Pixel Spacing Tag NOT read\n"},
    {"pixel spacing 0.5 and backslash", one(0x0028, 0x0030, "DS", "0.5\\"),
     [](const SliceHeader& h) {
         // The backslash opens a second part, and that empty part counts as 0.0. So this value
         // passes without a warning, while "0.5 " alone is rejected.
         EXPECT_EQ(h.pixelSpacing, (std::array<double, 2>{0.5, 0.0}));
     }},
    {"bits allocated 12", one(0x0028, 0x0100, "US", u16(12)),
     [](const SliceHeader& h) {
         // The byte count is the bit count divided by eight with the remainder dropped: 12 gives
         // 1, 32 gives 4 and 7 gives 0.
         EXPECT_EQ(h.bitsAllocated, 12);
         EXPECT_EQ(h.bytesPerPixel, 1);
     }},
    {"bits allocated 32", one(0x0028, 0x0100, "US", u16(32)),
     [](const SliceHeader& h) { EXPECT_EQ(h.bytesPerPixel, 4); }},
    {"bits allocated 7", one(0x0028, 0x0100, "US", u16(7)),
     [](const SliceHeader& h) { EXPECT_EQ(h.bytesPerPixel, 0); }},
    {"rows of two values takes the first", one(0x0028, 0x0010, "US", u16(300) + u16(5)),
     [](const SliceHeader& h) { EXPECT_EQ(h.rows, 300); }},
    {"rows of one byte", one(0x0028, 0x0010, "US", "\x05"),
     [](const SliceHeader& h) {
         // One byte is half of a 16-bit value, so nothing is stored and the bit stays clear.
         // Surplus bytes are harmless by contrast: of 300 and 5, the first is taken.
         EXPECT_EQ(h.rows, 0);
         EXPECT_FALSE(h.isPresent(presence::kRows));
     }},
    {"samples per pixel sets its bit", one(0x0028, 0x0002, "US", u16(3)),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.samplesPerPixel, 3);
         EXPECT_TRUE(h.isPresent(presence::kSamplesPerPixel));
     }},
    {"transfer syntax keeps its zero byte",
     one(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2.4.70\0", 24)),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.transferSyntaxUid, std::string("1.2.840.10008.1.2.4.70\0", 24));
         EXPECT_TRUE(h.isPresent(presence::kTransferSyntaxUid));
     }},
    {"SOP instance UID", one(0x0008, 0x0018, "UI", "2.25.7"),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.sopInstanceUid, "2.25.7");
         EXPECT_TRUE(h.isPresent(presence::kSopInstanceUid));
     }},
    {"number of frames", one(0x0028, 0x0008, "IS", "176 "),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.numberOfFrames, 176);
         EXPECT_TRUE(h.isPresent(presence::kNumberOfFrames));
     }},
    {"planar configuration", one(0x0028, 0x0006, "US", u16(1)),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.planarConfiguration, 1);
         EXPECT_TRUE(h.isPresent(presence::kPlanarConfiguration));
     }},
    {"patient sex", one(0x0010, 0x0040, "CS", "F "),
     [](const SliceHeader& h) { EXPECT_EQ(h.patientSex, 'F'); }},
    {"empty patient sex", one(0x0010, 0x0040, "CS", ""),
     [](const SliceHeader& h) {
         // The field is a single character, so "F " gives 'F'. With no character to take, it keeps
         // its zero and the bit stays clear.
         EXPECT_EQ(h.patientSex, '\0');
         EXPECT_FALSE(h.isPresent(presence::kPatientSex));
     }},
    {"decoding goes by tag, not VR",
     DicomBuilder().implicitElement(0x0028, 0x0011, u16(640)).implicitElement(0x0020, 0x0013, "42"),
     [](const SliceHeader& h) {
         // Implicit elements carry no VR, so only the tag can say that Columns is a binary number
         // and the instance number is text. Read as a little-endian 16-bit number, the text "42"
         // would give 12852 instead.
         EXPECT_EQ(h.columns, 640);
         EXPECT_EQ(h.instanceNumber, 42);
     }},
};

// Shows a case by its name in test listings.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueDecoder : public testing::TestWithParam<DecodeCase> {};

// Runs each row through the parser rather than calling a decoder directly, so the lookup of the
// tag is tested along with the conversion.
TEST_P(ValueDecoder, FillsFieldAndBit) {
    std::string warnings;
    const SliceHeader record = test::parseWithPixelData(GetParam().elements, warnings);
    GetParam().check(record);
    // Compared for every row, to the letter: the spelling and the line break of a warning are part
    // of what is expected.
    EXPECT_EQ(warnings, GetParam().warning);
}

// Takes in the whole table, so a new row in kDecodeCases becomes a test of its own with no other
// edit.
INSTANTIATE_TEST_SUITE_P(Values, ValueDecoder, testing::ValuesIn(kDecodeCases),
                         test::NamedAfterCase());

// Only the constructor runs here, without a parse, so the path need not exist.
TEST(SliceHeaderRecord, StartsEmpty) {
    const SliceHeader h("some/path");
    EXPECT_EQ(h.path, "some/path");
    EXPECT_EQ(h.pixelDataOffset, 0u);
    EXPECT_EQ(h.presentFlags, (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(h.decodeWarnings, DecodeWarningCounts{});
    EXPECT_EQ(h.rows + h.columns + h.bitsAllocated + h.bytesPerPixel + h.bitsStored, 0);
    EXPECT_TRUE(h.patientName.empty() && h.seriesInstanceUid.empty() && h.studyDate.empty());
    EXPECT_EQ(h.patientSex, '\0');
}

// Pins the place of each flag in the byte array, so renumbering one of these presence constants
// shows up here.
TEST(SliceHeaderRecord, PresenceBitsMapToBytes) {
    SliceHeader h("x");
    h.setPresent(presence::kPixelRepresentation, true);
    h.setPresent(presence::kSliceThickness, true);
    h.setPresent(presence::kPlanarConfiguration, true);
    h.setPresent(presence::kImageOrientation, true);
    h.setPresent(presence::kMediaStorageSopClassUid, true);
    // The five flags fall into three bytes: one in byte 1, one in byte 3 and three in byte 4,
    // where 0x58 is 0x40 + 0x10 + 0x08. Setting a flag must therefore keep the others already in
    // its byte.
    EXPECT_EQ(h.presentFlags, (std::array<std::uint8_t, 8>{0, 0x01, 0, 0x80, 0x58, 0, 0, 0}));
    EXPECT_TRUE(h.isPresent(presence::kPlanarConfiguration));
    h.setPresent(presence::kSliceThickness, false);
    // Slice thickness was the only flag set in byte 1, so clearing it brings that byte back to
    // zero.
    EXPECT_EQ(h.presentFlags[1], 0);
}

}  // namespace
}  // namespace pelorin
