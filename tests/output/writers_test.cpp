// What every writer shares: blocks of the first slice's size S, zero bytes where a slice falls
// short, empty blocks for a series without bytes per pixel, and the descriptors' numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "output/filled_volume_export.h"
#include "output/raw_slice_export.h"
#include "output/run_volume_export.h"
#include "output/single_volume_export.h"
#include "output/volume_descriptor.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/hand_slice.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using Writer = std::function<void(const DicomSeries&, const SliceRuns&, const NativeText&)>;

struct WriterCase {
    const char* name;
    Writer write;
    std::vector<std::string> volumes;  // the files holding blocks, in order
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

SilentProgress silent;
WrittenFiles written;

const WriterCase kWriters[] = {
    {"Raw",
     [](const auto& s, const auto&, const auto& b) { writeRawSlices(s, b, silent, written); },
     {"0001.raw", "0002.raw", "0003.raw"}},
    {"Single",
     [](const auto& s, const auto&, const auto& b) { writeSingleVolume(s, b, silent, written); },
     {".vol"}},
    {"Filled",
     [](const auto& s, const auto& r, const auto& b) {
         writeFilledVolume(s, r, b, silent, written);
     },
     {".vol"}},
    {"Runs",
     [](const auto& s, const auto& r, const auto& b) { writeRunVolumes(s, r, b, silent, written); },
     {"_1.vol"}},
};

class WriterTest : public ::testing::TestWithParam<WriterCase> {
  protected:
    std::string joined() {
        std::string bytes;
        for (const auto& name : GetParam().volumes) {
            bytes += test::readFile(outputPath(base, name));
        }
        return bytes;
    }
    test::TempDir dir;
    NativeText base = (dir / "scan").native();
};

TEST_P(WriterTest, EveryBlockHasTheFirstSlicesSizeAndShortOnesEndInZeros) {
    DicomSeries series;
    series.slices.push_back(test::handSlice(dir / "a", "AAAAAAAA", 2, 2, 2));
    // Larger than the first slice: only its first S bytes are taken.
    series.slices.push_back(test::handSlice(dir / "b", "BBBBBBBBBBBBBBBBBB", 3, 3, 2));
    // Shorter: its block ends in zeros, not in the previous slice's bytes.
    series.slices.push_back(test::handSlice(dir / "c", "CC", 1, 1, 2));
    GetParam().write(series, {{0, 3, 3, 0}}, base);
    EXPECT_EQ(joined(),
              "AAAAAAAA"
              "BBBBBBBB"
              "CC" +
                  std::string(6, '\0'));
}

TEST_P(WriterTest, ZeroBytesPerPixelGivesEmptyFiles) {
    DicomSeries series;
    for (const char* name : {"a", "b", "c"}) {
        series.slices.push_back(test::handSlice(dir / name, "ABCD", 2, 2, 0));
    }
    GetParam().write(series, {{0, 3, 3, 0}}, base);
    for (const auto& name : GetParam().volumes) {
        EXPECT_TRUE(std::filesystem::exists(outputPath(base, name))) << name;
    }
    EXPECT_EQ(joined(), "");
}

TEST_P(WriterTest, ExistingFilesAreOverwritten) {
    DicomSeries series;
    for (const char* name : {"a", "b", "c"}) {
        series.slices.push_back(test::handSlice(dir / name, "ABCD", 1, 2, 2));
    }
    for (const auto& name : GetParam().volumes) {
        test::writeFile(outputPath(base, name), std::string(100, 'x'));
    }
    GetParam().write(series, {{0, 3, 3, 0}}, base);
    EXPECT_EQ(joined(), "ABCDABCDABCD");
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

std::unique_ptr<SliceHeader> locatedSlice(const std::filesystem::path& file, std::uint16_t rows,
                                          std::uint16_t columns, double location, double spacing) {
    auto slice = test::handSlice(file, "", rows, columns, 2);
    slice->sliceLocation = location;
    slice->pixelSpacing = {spacing, spacing * 2};
    return slice;
}

TEST(Descriptors, SlicePitchIsTheLocationSpanOverTheNumberOfBlocks) {
    test::TempDir dir;
    const NativeText base = (dir / "scan").native();
    DicomSeries series;
    // Runs of 30, 1 and 60 slices; the later runs' first slices have geometry of their own.
    for (int i = 0; i < 91; ++i) {
        const bool secondRun = i == 30;
        const bool thirdRunStart = i == 31;
        series.slices.push_back(locatedSlice(dir / std::to_string(i), secondRun ? 7 : 4,
                                             thirdRunStart ? 9 : 5, i < 30 ? 10 - i : -100 - i,
                                             secondRun ? 0.25 : 0.5));
    }
    series.slices[29]->sliceLocation = -19;
    const SliceRuns runs = {{0, 30, 30, 3}, {30, 31, 1, 1}, {31, 91, 60, 0}};

    writeRunVolumes(series, runs, base, silent, written);
    EXPECT_EQ(test::readFile(outputPath(base, "_1.vif")),
              volumeDescriptorText(4, 5, 30, 0.5, 1, 29.0 / 30));
    EXPECT_EQ(test::readFile(outputPath(base, "_2.vif")),
              volumeDescriptorText(7, 5, 1, 0.25, 0.5, 0));
    EXPECT_EQ(test::readFile(outputPath(base, "_3.vif")),
              volumeDescriptorText(4, 9, 60, 0.5, 1, 59.0 / 60));
    EXPECT_NE(test::readFile(outputPath(base, "_1.vif")).find("pitch 0.5 1 0.966667\r\n"),
              std::string::npos);

    // The single and the filled volume measure from the series' first to its last slice.
    writeSingleVolume(series, base, silent, written);
    EXPECT_EQ(test::readFile(outputPath(base, ".vif")),
              volumeDescriptorText(4, 5, 91, 0.5, 1, (10.0 + 190.0) / 91));
    writeFilledVolume(series, runs, base, silent, written);
    EXPECT_EQ(test::readFile(outputPath(base, ".vif")),
              volumeDescriptorText(4, 5, 95, 0.5, 1, (10.0 + 190.0) / 95));
}

}  // namespace
}  // namespace pelorin
