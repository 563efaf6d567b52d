// Attribute values built to break the decoders: geometry at its extremes, number texts that are
// not numbers or do not fit, and multi-valued attributes with too few values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "dicom/dicom_parser.h"
#include "dicom/slice_header.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"
#include "tests/support/parsed_header.h"

namespace pelorin {
namespace {

using test::DicomBuilder;
using test::u16;

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
const double kInf = std::numeric_limits<double>::infinity();

using test::parseWithPixelData;

// ---------------------------------------------------------------------------------------------
// Geometry at 0 and at its largest. The slice size multiplies three 16-bit fields: 65535 x 65535
// x 4 bytes is about 16 GiB, which wraps in 32 bits (to 4294443012) and would make a writer's
// buffer far smaller than the blocks it copies.

struct GeometryCase {
    std::uint16_t rows;
    std::uint16_t columns;
    std::uint16_t bitsAllocated;
    std::uint16_t bytesPerPixel;
    std::uint64_t sliceBytes;
};

const GeometryCase kGeometryCases[] = {
    {0, 0, 0, 0, 0},
    {0, 512, 16, 2, 0},
    {512, 512, 0, 0, 0},
    {65535, 65535, 32, 4, 17179344900ull},
    {65535, 65535, 65535, 8191, 65535ull * 65535ull * 8191ull},
    {65535, 1, 8, 1, 65535},
};

class ExtremeGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(ExtremeGeometry, SliceSizeDoesNotWrap) {
    const GeometryCase& c = GetParam();
    DicomBuilder b;
    test::geometry(b, c.rows, c.columns, c.bitsAllocated);
    std::string warnings;
    const SliceHeader h = parseWithPixelData(b, warnings);
    EXPECT_EQ(h.rows, c.rows);
    EXPECT_EQ(h.columns, c.columns);
    EXPECT_EQ(h.bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(h.sliceBytes(), c.sliceBytes);
    EXPECT_TRUE(h.isPresent(presence::kRows) && h.isPresent(presence::kColumns) &&
                h.isPresent(presence::kBitsAllocated));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExtremeGeometry, testing::ValuesIn(kGeometryCases),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.bitsAllocated) + "bits";
                         });

TEST(SamplesPerPixel, EverySampleCountsInTheSliceSize) {
    // A colour slice holds rows x columns x samples per pixel samples; a missing (or 0) count is
    // one sample. Writers copy a block in chunks, so the largest count multiplies no buffer.
    const struct {
        std::optional<std::uint16_t> samples;
        std::uint64_t sliceBytes;
    } kCases[] = {{std::nullopt, 16}, {0, 16}, {1, 16}, {3, 48}, {65535, 16 * 65535}};
    for (const auto& c : kCases) {
        DicomBuilder b;
        if (c.samples) {
            b.explicitElement(0x0028, 0x0002, "US", u16(*c.samples));
        }
        test::geometry(b, 4, 4, 8);
        std::string warnings;
        const SliceHeader h = parseWithPixelData(b, warnings);
        EXPECT_EQ(h.samplesPerPixel, c.samples.value_or(0));
        EXPECT_EQ(h.isPresent(presence::kSamplesPerPixel), c.samples.has_value());
        EXPECT_EQ(h.sliceBytes(), c.sliceBytes) << c.samples.value_or(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Number texts that are not numbers or do not fit. atof and atoi semantics, without their
// undefined behaviour: std::stod/std::stoi would throw on most of these, atoi's overflow is
// undefined (glibc gives -1 for 99999999999), and a digit-by-digit double parse loses the long
// ones. Every value is taken, with its bit set, and the file stays accepted.

struct NumberCase {
    const char* name;
    DicomBuilder elements;
    std::function<void(const SliceHeader&)> check;
};

DicomBuilder implicitOne(std::uint16_t group, std::uint16_t element, const std::string& value) {
    DicomBuilder b;
    b.implicitElement(group, element, value);
    return b;
}

DicomBuilder thickness(const std::string& text) {
    return implicitOne(0x0018, 0x0050, text);
}

DicomBuilder instance(const std::string& text) {
    return implicitOne(0x0020, 0x0013, text);
}

auto thicknessIs(double expected) {
    return [expected](const SliceHeader& h) {
        EXPECT_EQ(h.sliceThickness, expected);
        EXPECT_TRUE(h.isPresent(presence::kSliceThickness));
    };
}

auto instanceIs(std::int32_t expected) {
    return [expected](const SliceHeader& h) {
        EXPECT_EQ(h.instanceNumber, expected);
        EXPECT_TRUE(h.isPresent(presence::kInstanceNumber));
    };
}

const NumberCase kNumberCases[] = {
    {"empty decimal", thickness(""), thicknessIs(0.0)},
    {"decimal of spaces", thickness("    "), thicknessIs(0.0)},
    {"decimal -1e999", thickness("-1e999 "), thicknessIs(-kInf)},
    {"decimal 1e-999", thickness("1e-999"), thicknessIs(0.0)},
    {"decimal with a 20-digit exponent", thickness("1e99999999999999999999"), thicknessIs(kInf)},
    {"decimal inf", thickness("inf "), thicknessIs(kInf)},
    {"decimal nan", thickness("nan"),
     [](const SliceHeader& h) {
         EXPECT_TRUE(std::isnan(h.sliceThickness));
         EXPECT_TRUE(h.isPresent(presence::kSliceThickness));
     }},
    {"decimal of 100000 digits", thickness("1" + std::string(100000, '0')), thicknessIs(kInf)},
    {"decimal after 60000 leading zeros", thickness(std::string(60000, '0') + "1.5"),
     thicknessIs(1.5)},
    // Only the kept prefix of a value is parsed: digits past it are never read.
    {"decimal whose digits lie past the kept prefix",
     thickness(std::string(kKeptValueBytes, '0') + "1.5"), thicknessIs(0.0)},
    {"decimal with a doubled sign", thickness("--5"), thicknessIs(0.0)},
    {"integer nan", instance("nan"), instanceIs(0)},
    {"integer in exponent form", instance("1e5"), instanceIs(1)},
    {"integer with plus sign", instance("+7"), instanceIs(7)},
    {"integer one past the largest", instance("2147483648"), instanceIs(kIntMax)},
    {"integer at the smallest", instance("-2147483648"), instanceIs(kIntMin)},
    {"integer below the smallest", instance("-99999999999"), instanceIs(kIntMin)},
    {"integer of 100000 digits", instance(std::string(100000, '9')), instanceIs(kIntMax)},
    {"integer with a doubled sign", instance("--5"), instanceIs(0)},
    {"window values beyond 32 bits", implicitOne(0x0028, 0x1050, "99999999999\\-99999999999\\7"),
     [](const SliceHeader& h) {
         EXPECT_EQ(h.windowCenter, (std::array<std::int32_t, 3>{kIntMax, kIntMin, 7}));
         EXPECT_TRUE(h.isPresent(presence::kWindowCenter));
     }},
    {"image position of non-numbers", implicitOne(0x0020, 0x0032, "nan\\inf\\1e999"),
     [](const SliceHeader& h) {
         EXPECT_TRUE(std::isnan(h.imagePosition[0]));
         EXPECT_EQ(h.imagePosition[1], kInf);
         EXPECT_EQ(h.imagePosition[2], kInf);
         EXPECT_TRUE(h.isPresent(presence::kImagePosition));
     }},
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(HostileNumber, IsReadAsTheCLibraryWouldWithoutUndefinedBehaviour) {
    std::string warnings;
    GetParam().check(parseWithPixelData(GetParam().elements, warnings));
    EXPECT_EQ(warnings, "");
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileNumber, testing::ValuesIn(kNumberCases),
                         test::NamedAfterCase());

// ---------------------------------------------------------------------------------------------
// Multi-valued attributes with too few values. A split that assumes its backslashes are there
// reads past the value (an empty one has no first byte at all); the decoder must warn, leave
// the field as it was and clear the bit.

// One multi-valued attribute: its tag, bit, a complete value, and its first field as a double.
struct MultiValued {
    std::uint16_t group;
    std::uint16_t element;
    int bit;
    const char* complete;
    double (*first)(const SliceHeader&);
    const char* warning;
};

const MultiValued kImagePosition = {0x0020,
                                    0x0032,
                                    presence::kImagePosition,
                                    "1\\2\\3",
                                    [](const SliceHeader& h) { return h.imagePosition[0]; },
                                    "WARNNING: Image Position Tag NOT read\n"};
const MultiValued kPixelSpacing = {0x0028,
                                   0x0030,
                                   presence::kPixelSpacing,
                                   "1\\2",
                                   [](const SliceHeader& h) { return h.pixelSpacing[0]; },
                                   "WARNNING: Pixel Spacing Tag NOT read\n"};
const MultiValued kWindowCenter = {0x0028,
                                   0x1050,
                                   presence::kWindowCenter,
                                   "1\\2\\3",
                                   [](const SliceHeader& h) { return double(h.windowCenter[0]); },
                                   "WARNNING: Window Center Tag NOT read\n"};
const MultiValued kWindowWidth = {0x0028,
                                  0x1051,
                                  presence::kWindowWidth,
                                  "1\\2\\3",
                                  [](const SliceHeader& h) { return double(h.windowWidth[0]); },
                                  "WARNNING: Window Width Tag NOT read\n"};

struct TooFewCase {
    const char* name;
    const MultiValued& attribute;
    std::string value;
    bool splits;
};

const TooFewCase kTooFewCases[] = {
    {"empty image position", kImagePosition, "", false},
    {"image position of one value", kImagePosition, "5", false},
    {"image position of one backslash", kImagePosition, "\\", false},
    {"image position of two empty separators", kImagePosition, "\\\\", true},
    {"image position of 60000 bytes without backslash", kImagePosition, std::string(60000, '7'),
     false},
    {"empty pixel spacing", kPixelSpacing, "", false},
    {"pixel spacing of one backslash", kPixelSpacing, "\\", true},
    {"empty window center", kWindowCenter, "", false},
    {"window width of one backslash", kWindowWidth, "\\", false},
};

void PrintTo(const TooFewCase& c, std::ostream* os) {
    *os << c.name;
}

class TooFewValues : public testing::TestWithParam<TooFewCase> {};

TEST_P(TooFewValues, WarnKeepTheEarlierValueAndClearTheBit) {
    const TooFewCase& c = GetParam();
    const MultiValued& a = c.attribute;
    // A complete value of the same attribute first: a failed split must not disturb it.
    DicomBuilder b;
    b.implicitElement(a.group, a.element, a.complete).implicitElement(a.group, a.element, c.value);
    std::string warnings;
    const SliceHeader h = parseWithPixelData(b, warnings);
    EXPECT_EQ(warnings, c.splits ? "" : a.warning);
    EXPECT_EQ(h.isPresent(a.bit), c.splits);
    // Empty parts convert to 0; a failed split keeps the 1 of the complete value.
    EXPECT_EQ(a.first(h), c.splits ? 0.0 : 1.0);
}

INSTANTIATE_TEST_SUITE_P(Values, TooFewValues, testing::ValuesIn(kTooFewCases),
                         test::NamedAfterCase());

// ---------------------------------------------------------------------------------------------
// Values far longer than any real attribute. The record keeps the first kKeptValueBytes of a
// text and parses numbers from that prefix; the rest of the value is stepped over unread and the
// walk goes on with the next element, so a record's memory does not follow a claimed length.

TEST(LongValues, KeepTheirPrefixAndTheWalkReadsOn) {
    const std::string kept(kKeptValueBytes, 'a');
    DicomBuilder b;
    b.implicitElement(0x0010, 0x0010, kept + std::string(200000, 'b'))
        .implicitElement(0x0028, 0x0010, u16(7) + std::string(200000, '\x01'))
        .implicitElement(0x0018, 0x0050, "1.25" + std::string(200000, ' '))
        .implicitElement(0x0028, 0x0011, u16(9));
    std::string warnings;
    const SliceHeader h = parseWithPixelData(b, warnings);
    EXPECT_EQ(h.patientName, kept);
    EXPECT_EQ(h.rows, 7);
    EXPECT_EQ(h.sliceThickness, 1.25);
    EXPECT_EQ(h.columns, 9);
    EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace pelorin
