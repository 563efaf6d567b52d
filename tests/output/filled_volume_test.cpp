// The gap-filled volume: the smallest masked sample of the series fills the gaps, in the
// series' own sample width, never reading or writing outside a block.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/filled_volume_export.h"
#include "output/output_failure.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/hand_slice.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

// The samples are given as raw bytes in the width of the case, so a string shorter than three
// samples stands for a slice that is cut short.
struct FillCase {
    const char* name;
    std::uint16_t width;
    std::uint16_t bitsStored;
    std::uint16_t pixelRepresentation;  // 1: signed samples
    std::string first;                  // the pixel bytes of the first run's one slice
    std::string second;                 // and of the second run's
    std::string fillSample;
};

// GoogleTest finds this by the namespace of FillCase and uses it to name the parameter in
// messages; otherwise it would print the bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

using test::samplesOf;

// Two runs of one slice of three samples, two spacings apart.
class FillValueTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillValueTest, FillsTheGapWithTheSmallestSampleAsPixelRepresentationReadsIt) {
    const FillCase& c = GetParam();
    test::TempDir dir;
    DicomSeries series;
    series.slices.push_back(test::handSlice(dir / "a", c.first, 1, 3, c.width));
    series.slices.push_back(test::handSlice(dir / "b", c.second, 1, 3, c.width));
    for (auto& slice : series.slices) {
        // Both slices get the same bit depth and sign, which decide how the stored bytes are read
        // when the smallest sample is searched.
        slice->bitsStored = c.bitsStored;
        slice->pixelRepresentation = c.pixelRepresentation;
    }
    // The first two numbers are a half-open range of slice indexes, and the last is the number of
    // blocks to fill after the run. One slice, two filled blocks and one slice make the 4 in the
    // descriptor's size.
    const SliceRuns runs = {{0, 1, 1, 2}, {1, 2, 1, 0}};
    SilentProgress progress;
    WrittenFiles written;
    writeFilledVolume(series, seriesGeometry(series), runs, (dir / "scan").native(), progress,
                      written);

    // Each block has room for three samples whatever the slice really holds, for example 6 bytes
    // at a width of 2.
    const std::uint64_t block = 3ull * c.width;
    std::string fill;
    for (int s = 0; s < 3; ++s) {
        fill += c.fillSample;
    }
    // Lengthens only the short slice: its 4 bytes become 6, and the zero sample added here is the
    // same one that the search counts as the smallest.
    const auto padded = [block](std::string bytes) {
        bytes.resize(block, '\0');
        return bytes;
    };
    // The slices' own bytes are expected unchanged, including bits above Bits Stored. Masking and
    // sign extension affect the search and the fill sample, not the copied data.
    EXPECT_EQ(test::readFile(dir / "scan.vol"), padded(c.first) + fill + fill + padded(c.second));
    EXPECT_NE(test::readFile(dir / "scan.vif").find("size 1 3 4\r\n"), std::string::npos);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
// With 7 bits stored, -3 is the byte 0xFD, masked to 125, so 5 is the smallest. With 16 of 32 bits
// stored, 1 << 30 has nothing in its low half and counts as 0, below the 61072 left of -70000.
// Three unsigned bytes read -5 as 16777211, so 7 wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillValueTest,
    ::testing::Values(
        FillCase{"CtRangeWith16BitsStored", 2, 16, 1, samplesOf(2, {-1024, 3071, 0}),
                 samplesOf(2, {12, -5, 3000}), samplesOf(2, {-1024})},
        // Unsigned samples above 32767 are no negative numbers: 0x804F is 32847, not -32689.
        FillCase{"UnsignedAboveTheContainersTopBit", 2, 16, 0, samplesOf(2, {0x804F, 40000, 7}),
                 samplesOf(2, {0xFFFF, 12, 0x8000}), samplesOf(2, {7})},
        FillCase{"UnsignedZeroBelowTheTopBit", 2, 16, 0, samplesOf(2, {0x804F, 0, 65535}),
                 samplesOf(2, {100, 200, 300}), samplesOf(2, {0})},
        // Unsigned 12 bits stored: 0xFC00 keeps 0xC00, 3072; neither High Bit nor bit 15 counts.
        FillCase{"TwelveBitsStoredUnsignedMaskTheTopBits", 2, 12, 0, samplesOf(2, {-1024, 0, 3071}),
                 samplesOf(2, {100, 200, 300}), samplesOf(2, {0})},
        // Signed 12 bits stored, not sign-extended in the container: 0x0F0F is -241, written
        // back as a 16-bit -241.
        FillCase{"TwelveBitsStoredSignedExtendBitEleven", 2, 12, 1, samplesOf(2, {0x0F0F, 5, 2047}),
                 samplesOf(2, {0x0800, 200, 300}), samplesOf(2, {-2048})},
        FillCase{"TwelveBitsStoredSignedBitsAboveIgnored", 2, 12, 1,
                 samplesOf(2, {0x0F0F, 0x7005, 2047}), samplesOf(2, {100, 200, 300}),
                 samplesOf(2, {-241})},
        FillCase{"NoBitsStoredFillsZero", 2, 0, 1, samplesOf(2, {-1024, 5, 7}),
                 samplesOf(2, {1, 2, 3}), samplesOf(2, {0})},
        FillCase{"OneByteSamples", 1, 8, 1, samplesOf(1, {5, -3, 100}), samplesOf(1, {9, 9, 9}),
                 samplesOf(1, {-3})},
        FillCase{"OneByteUnsigned", 1, 8, 0, samplesOf(1, {5, 0xFD, 200}), samplesOf(1, {9, 9, 9}),
                 samplesOf(1, {5})},
        FillCase{"OneByteSevenBitsStored", 1, 7, 0, samplesOf(1, {5, -3, 100}),
                 samplesOf(1, {9, 9, 9}), samplesOf(1, {5})},
        FillCase{"FourByteSamples", 4, 32, 1, samplesOf(4, {-70000, 5, 1 << 30}),
                 samplesOf(4, {0, 1, 2}), samplesOf(4, {-70000})},
        FillCase{"FourByteUnsigned", 4, 32, 0, samplesOf(4, {0x80000000, 5, 0xFFFFFFFF}),
                 samplesOf(4, {9, 8, 7}), samplesOf(4, {5})},
        FillCase{"FourByteSixteenBitsStored", 4, 16, 0, samplesOf(4, {-70000, 5, 1 << 30}),
                 samplesOf(4, {7, 8, 9}), samplesOf(4, {0})},
        FillCase{"ThreeByteSamples", 3, 24, 1, samplesOf(3, {-5, 7, 8}), samplesOf(3, {1, 2, 3}),
                 samplesOf(3, {-5})},
        FillCase{"ThreeByteUnsigned", 3, 24, 0, samplesOf(3, {-5, 7, 8}),
                 samplesOf(3, {10, 20, 30}), samplesOf(3, {7})},
        // A slice that holds two of its three samples: the missing one is a zero sample.
        FillCase{"ShortSliceCountsZeros", 2, 16, 1, samplesOf(2, {5, 6}), samplesOf(2, {7, 8, 9}),
                 samplesOf(2, {0})},
        FillCase{"SmallestOfTheSecondRun", 2, 16, 1, samplesOf(2, {5, 6, 7}),
                 samplesOf(2, {-7, 8, 9}), samplesOf(2, {-7})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntensityRange, LargestAndSmallestOfARunsSlices) {
    test::TempDir dir;
    DicomSeries series;
    series.slices.push_back(test::handSlice(dir / "a", samplesOf(2, {3, -9, 4}), 1, 3, 2));
    series.slices.push_back(test::handSlice(dir / "b", samplesOf(2, {30, 1, 2}), 1, 3, 2));
    // A slice past the run's end is not scanned.
    series.slices.push_back(test::handSlice(dir / "c", samplesOf(2, {-900, 900, 0}), 1, 3, 2));
    // Read as unsigned, -9 would be 65527 and become the largest sample.
    for (auto& slice : series.slices) {
        slice->pixelRepresentation = 1;
    }
    // A block of 6 bytes for three samples of 2 bytes each.
    const auto copier = makeSliceCopier(6, 2);
    // The run covers slices 0 and 1. Scanning one further would change both results, to 900 and
    // -900.
    const IntensityRange range = computeIntensityRange(series, {0, 2, 2, 0}, *copier);
    EXPECT_EQ(range.largest, 30);
    EXPECT_EQ(range.smallest, -9);
}

// Rows times columns times zero bytes is an empty block, so neither the slices' four bytes nor any
// fill may reach the volume. The descriptor still counts the blocks: 1 + 5 + 1 = 7.
TEST(FilledVolume, ZeroBytesPerPixelGivesEmptyBlocks) {
    test::TempDir dir;
    DicomSeries series;
    series.slices.push_back(test::handSlice(dir / "a", "ABCD", 2, 2, 0));
    series.slices.push_back(test::handSlice(dir / "b", "EFGH", 2, 2, 0));
    SilentProgress progress;
    WrittenFiles written;
    writeFilledVolume(series, seriesGeometry(series), {{0, 1, 1, 5}, {1, 2, 1, 0}},
                      (dir / "scan").native(), progress, written);
    EXPECT_EQ(test::readFile(dir / "scan.vol"), "");
    EXPECT_NE(test::readFile(dir / "scan.vif").find("size 2 2 7\r\n"), std::string::npos);
}

TEST(FilledVolume, ASliceUnreadableInTheValuePassLeavesNoFile) {
    test::TempDir dir;
    DicomSeries series;
    series.slices.push_back(test::handSlice(dir / "a", samplesOf(2, {1, 2}), 1, 2, 2));
    series.slices.push_back(test::handSlice(dir / "b", samplesOf(2, {3, 4}), 1, 2, 2));
    // The slice is already in the series when its file goes, so the loss first shows when the
    // pixels are read. The fill value depends on the samples of both runs, so the second file is
    // needed before the gap can be filled.
    std::filesystem::remove(dir / "b");
    SilentProgress progress;
    WrittenFiles written;
    EXPECT_THROW(writeFilledVolume(series, seriesGeometry(series), {{0, 1, 1, 2}, {1, 2, 1, 0}},
                                   (dir / "scan").native(), progress, written),
                 SliceReadError);
    // The first slice is readable, yet neither a partly written volume nor its descriptor may stay
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "scan.vol"));
    EXPECT_FALSE(std::filesystem::exists(dir / "scan.vif"));
}

TEST(FilledVolume, TheFillValueIsSearchedInEverySampleOfAColourPixel) {
    // One pixel of three samples: the smallest is the last sample, past rows x columns samples.
    test::TempDir dir;
    DicomSeries series;
    for (const char* name : {"a", "b"}) {
        series.slices.push_back(test::handSlice(dir / name, "\x40\x30\x05", 1, 1, 1));
        // The bytes are three samples of a single pixel. All are below 0x80, so they read the same
        // whether signed or unsigned.
        series.slices.back()->samplesPerPixel = 3;
    }
    SilentProgress progress;
    WrittenFiles written;
    writeFilledVolume(series, seriesGeometry(series), {{0, 1, 1, 1}, {1, 2, 1, 0}},
                      (dir / "scan").native(), progress, written);
    // One slice, one filled block and one slice, of three bytes each. A search limited to rows x
    // columns would stop after the first sample and fill with 0x40 instead of 0x05.
    EXPECT_EQ(test::readFile(dir / "scan.vol"), "\x40\x30\x05\x05\x05\x05\x40\x30\x05");
}

}  // namespace
}  // namespace pelorin
