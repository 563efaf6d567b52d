// Modality values: how each slice's stored samples are read and rescaled, the range the value
// pass finds, what it refuses before anything is written, and the fill of a rescaled volume.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "output/filled_volume_export.h"
#include "output/output_failure.h"
#include "output/rescale_check.h"
#include "output/single_volume_export.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/hand_slice.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::samplesOf;

// One slice of a rescale case: its stored bytes and the header fields the rescale reads.
struct StoredSlice {
    // The bytes as they stand in the slice's file. They may be fewer than the block needs: the
    // last slice of EachSliceItsOwnFactorsShortSliceReadsZero gives one two-byte sample where two
    // belong.
    std::string pixels;
    // Counts the low bits of a sample that hold its value. With 12, the bits above them are
    // dropped before the rescale, so 0xF123 is read as 0x123.
    std::uint16_t bitsStored;
    // 1 for two's complement samples, 0 for unsigned ones, as in the DICOM element.
    std::uint16_t pixelRepresentation;
    std::optional<double> slope;  // no Rescale Slope when empty
    // When empty, the header is marked as having no Rescale Intercept, and the values expected are
    // those of an intercept of 0.
    std::optional<double> intercept;
};

// A series that can be rescaled, with the results worked out by hand, so that the test does not
// repeat the arithmetic it checks.
struct RescaleCase {
    const char* name;
    // Bytes of one stored sample, 1 to 4 in the cases below. The written samples take two bytes
    // whatever this is.
    std::uint16_t width;
    std::uint16_t samples;  // per block: a 1 x samples slice
    std::vector<StoredSlice> slices;
    std::vector<std::int64_t> written;  // every block's values, in series order
    // The range over the whole series after rounding, not per slice: with slices of -980, -960 and
    // 505, 500 it is -980 to 505.
    std::int64_t smallest;
    std::int64_t largest;
};

// GoogleTest finds this overload through the argument's namespace and prints the name of a failing
// case instead of the raw bytes of the struct.
void PrintTo(const RescaleCase& c, std::ostream* out) {
    *out << c.name;
}

// Writes one file per slice, s0, s1 and so on, and sets the header fields by hand. The refusal
// cases expect these file names, and the pixels are read from the files later, so the directory
// must last as long as the series is used.
DicomSeries seriesOf(const std::filesystem::path& dir, std::uint16_t width, std::uint16_t samples,
                     const std::vector<StoredSlice>& slices) {
    DicomSeries series;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const StoredSlice& s = slices[i];
        auto slice = test::handSlice(dir / ("s" + std::to_string(i)), s.pixels, 1, samples, width);
        slice->bitsStored = s.bitsStored;
        slice->pixelRepresentation = s.pixelRepresentation;
        // An absent slope leaves 0 in the field, with only the presence flag to tell it from a
        // real 0. Code that used the number without asking the flag would turn 3071 into 0, where
        // NoSlopeOrInterceptIsOneAndZero expects 3071.
        slice->rescaleSlope = s.slope.value_or(0.0);
        slice->rescaleIntercept = s.intercept.value_or(0.0);
        slice->setPresent(presence::kRescaleSlope, s.slope.has_value());
        slice->setPresent(presence::kRescaleIntercept, s.intercept.has_value());
        series.slices.push_back(std::move(slice));
    }
    return series;
}

class RescaleTest : public ::testing::TestWithParam<RescaleCase> {};

// Runs the value pass first and hands its result to the writer, then compares the range, the bytes
// of the volume and the sample format reported for it.
TEST_P(RescaleTest, WritesEachSlicesRoundedModalityValues) {
    const RescaleCase& c = GetParam();
    test::TempDir dir;
    const DicomSeries series = seriesOf(dir.path(), c.width, c.samples, c.slices);
    const ModalityRescale rescale = checkRescale(series);
    EXPECT_EQ(rescale.smallest(), c.smallest);
    EXPECT_EQ(rescale.largest(), c.largest);

    SilentProgress progress;
    WrittenFiles written;
    // The path has no extension; the volume is read back below as scan.vol.
    writeSingleVolume(series, seriesGeometry(series), (dir / "scan").native(), progress, written,
                      &rescale);
    std::string expected;
    // The whole file is compared as one string, so a block too many, too few or out of order fails
    // as well as a wrong value.
    for (const std::int64_t value : c.written) {
        expected += samplesOf(2, {value});
    }
    EXPECT_EQ(test::readFile(dir / "scan.vol"), expected);
    // Must stop the test when it fails, since front() of an empty container is undefined.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front().samples.bytesPerSample, 2);
    EXPECT_TRUE(written.front().samples.isSigned);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RescaleTest,
    ::testing::Values(
        // 0xF123 keeps its low 12 bits, 0x123 = 291: 291 x 0.5 - 1024 = -878.5, a half, which
        // goes away from zero, as does 4095 x 0.5 - 1024 = 1023.5.
        RescaleCase{"UnsignedTwelveBitsStoredMaskedHalvesAwayFromZero",
                    2,
                    3,
                    {{samplesOf(2, {0xF123, 0, 4095}), 12, 0, 0.5, -1024}},
                    {-879, -1024, 1024},
                    -1024,
                    1024},
        // Signed samples extend the sign of their top kept bit: 0x0FFF of 12 bits is -1, 0xF800
        // masked is 0x800, -2048.
        RescaleCase{"SignedTwelveBitsStoredSignExtended",
                    2,
                    3,
                    {{samplesOf(2, {0x0FFF, 0xF800, 2047}), 12, 1, 1.0, 0.0}},
                    {-1, -2048, 2047},
                    -2048,
                    2047},
        // A negative slope turns the order round: the largest value comes from the smallest
        // sample.
        RescaleCase{"OneByteSignedNegativeSlope",
                    1,
                    3,
                    {{samplesOf(1, {-128, 127, 3}), 8, 1, -2.5, 0.0}},
                    {320, -318, -8},
                    -318,
                    320},
        RescaleCase{"NoSlopeOrInterceptIsOneAndZero",
                    2,
                    2,
                    {{samplesOf(2, {-1024, 3071}), 16, 1, std::nullopt, std::nullopt}},
                    {-1024, 3071},
                    -1024,
                    3071},
        RescaleCase{"FourByteUnsignedBeyondSixteenBits",
                    4,
                    2,
                    {{samplesOf(4, {4000000000, 7}), 32, 0, 0.000001, -2000.0}},
                    {2000, -2000},
                    -2000,
                    2000},
        RescaleCase{"ThreeByteSigned",
                    3,
                    2,
                    {{samplesOf(3, {-70000, 70000}), 24, 1, 0.25, 0.0}},
                    {-17500, 17500},
                    -17500,
                    17500},
        // Each slice its own slope and intercept; the second slice holds one of its two samples,
        // and the missing one is a stored 0 that rescales like any other.
        RescaleCase{"EachSliceItsOwnFactorsShortSliceReadsZero",
                    2,
                    2,
                    {{samplesOf(2, {10, 20}), 16, 1, 2.0, -1000.0},
                     {samplesOf(2, {10}), 16, 1, 0.5, 500.0}},
                    {-980, -960, 505, 500},
                    -980,
                    505},
        RescaleCase{"BoundsOfSixteenBitsFit",
                    4,
                    2,
                    {{samplesOf(4, {-32768, 32767}), 32, 1, 1.0, 0.4}},
                    {-32768, 32767},
                    -32768,
                    32767}),
    [](const auto& info) { return std::string(info.param.name); });

// A series that cannot be rescaled, and the problem that the refusal must report.
struct RefusalCase {
    const char* name;
    std::uint16_t width;
    std::vector<StoredSlice> slices;
    // Sets header fields that StoredSlice has no member for; most cases leave the header as it is.
    std::function<void(SliceHeader&)> change;  // of the last slice
    // The file is a bare name, and stays empty where the expected problem names no single slice,
    // as for a value range or a sample width.
    RescaleProblem problem;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

// A slice that passes by itself: its values stay 1 and 2. It must be defined above kRefusals,
// which copies it while the globals are initialised in order.
const StoredSlice kPlain = {samplesOf(2, {1, 2}), 16, 1, 1.0, 0.0};

// The value ranges cover all slices of a case. In the first, 1 comes from kPlain and 33000 from
// 3000 x 11, above 32767. In the second, 0 - 32768.5 rounds away from zero to -32769, one below
// the lowest 16-bit value, while the 2 is again kPlain's.
const RefusalCase kRefusals[] = {
    {"ValuesAboveSixteenBits",
     2,
     {kPlain, {samplesOf(2, {100, 3000}), 16, 1, 11.0, 0.0}},
     [](SliceHeader&) {},
     {RescaleObstacle::ValueRange, {}, 0, 1.0, 33000.0}},
    {"ValuesBelowSixteenBitsByAHalf",
     2,
     {kPlain, {samplesOf(2, {0, 1}), 16, 1, 1.0, -32768.5}},
     [](SliceHeader&) {},
     {RescaleObstacle::ValueRange, {}, 0, -32769.0, 2.0}},
    {"ThreeSamplesPerPixel",
     2,
     {kPlain, kPlain},
     [](SliceHeader& s) {
         s.samplesPerPixel = 3;
         // The count and its presence are kept apart in the header, so both are set.
         s.setPresent(presence::kSamplesPerPixel, true);
     },
     {RescaleObstacle::SamplesPerPixel, "s1", 3}},
    {"ZeroBytesPerPixel", 0, {kPlain}, [](SliceHeader&) {}, {RescaleObstacle::SampleWidth, {}, 0}},
    {"EightBytesPerPixel", 8, {kPlain}, [](SliceHeader&) {}, {RescaleObstacle::SampleWidth, {}, 8}},
    {"SlopeNotANumber",
     2,
     {kPlain, {samplesOf(2, {1, 2}), 16, 1, std::nan(""), 0.0}},
     [](SliceHeader&) {},
     {RescaleObstacle::UnusableFactor, "s1"}},
    {"InfiniteIntercept",
     2,
     {kPlain, {samplesOf(2, {1, 2}), 16, 1, 1.0, -std::numeric_limits<double>::infinity()}},
     [](SliceHeader&) {},
     {RescaleObstacle::UnusableFactor, "s1"}},
};

class RescaleRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RescaleRefusalTest, NamesWhatStandsInTheWay) {
    const RefusalCase& c = GetParam();
    test::TempDir dir;
    DicomSeries series = seriesOf(dir.path(), c.width, 2, c.slices);
    // static_cast checks nothing at run time, so this cast holds only for slices made by seriesOf.
    c.change(static_cast<SliceHeader&>(*series.slices.back()));  // made as a header above
    try {
        checkRescale(series);
        // Reached only when checkRescale returns. An exception of another type passes the handler
        // below and fails the test by itself.
        ADD_FAILURE() << "no refusal";
    } catch (const RescaleRefusal& refusal) {
        const RescaleProblem& problem = refusal.problem();
        EXPECT_EQ(problem.obstacle, c.problem.obstacle);
        // Only the last part of the path is compared, as the directory is a temporary one. An
        // empty path has an empty filename, which matches the cases that name no file.
        EXPECT_EQ(problem.file.filename(), c.problem.file);
        EXPECT_EQ(problem.count, c.problem.count);
        // Exact comparison of doubles works here because the expected bounds are whole numbers,
        // already rounded.
        EXPECT_EQ(problem.smallest, c.problem.smallest);
        EXPECT_EQ(problem.largest, c.problem.largest);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RescaleRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RescaleCheck, ASliceUnreadableInTheValuePassIsTheFailure) {
    test::TempDir dir;
    const DicomSeries series = seriesOf(dir.path(), 2, 2, {kPlain, kPlain});
    // Removed after the headers are made, so the series itself looks complete and only reading the
    // pixels of the second slice can fail.
    std::filesystem::remove(dir / "s1");
    EXPECT_THROW(checkRescale(series), SliceReadError);
}

// The values are 10 x 3 - 100 = -70 and 20 x 3 - 100 = -40, then 0 x 0.5 - 90 = -90 and 5 x 0.5 -
// 90 = -87.5, rounded to -88. The smallest, -90, comes from the second slice, yet fills the blocks
// after the first. Rescaling the smallest stored sample, 0, by the first slice's factors would
// give -100, a value found nowhere in the series.
TEST(RescaledFilledVolume, FillBlocksHoldTheSmallestModalityValue) {
    test::TempDir dir;
    // One-byte samples: the written blocks (2 x 2 bytes) are twice those read.
    const DicomSeries series = seriesOf(
        dir.path(), 1, 2,
        {{samplesOf(1, {10, 20}), 8, 0, 3.0, -100.0}, {samplesOf(1, {0, 5}), 8, 0, 0.5, -90.0}});
    const ModalityRescale rescale = checkRescale(series);
    SilentProgress progress;
    WrittenFiles written;
    writeFilledVolume(series, seriesGeometry(series), {{0, 1, 1, 2}, {1, 2, 1, 0}},
                      (dir / "scan").native(), progress, written, &rescale);
    // Four blocks of two samples: the first slice, two blocks of fill, then the second slice,
    // whose own first sample happens to equal the fill.
    EXPECT_EQ(test::readFile(dir / "scan.vol"),
              samplesOf(2, {-70, -40, -90, -90, -90, -90, -90, -88}));
}

}  // namespace
}  // namespace pelorin
