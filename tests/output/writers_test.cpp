// What every writer shares: blocks of the first slice's size S, zero bytes where a slice falls
// short, empty blocks for a series without bytes per pixel, and the descriptors' numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
    // These are suffixes, added to the output base by outputPath.
    std::vector<std::string> volumes;  // the files holding blocks, in order
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

SilentProgress silent;
// The writers add their records to this one list, which lives at namespace scope so that the
// lambdas below can reach it without capturing anything.
WrittenFiles written;

// The lambdas give four functions with different parameters one signature, so every test below
// runs unchanged on each of them. A writer that needs no runs or no geometry simply ignores the
// series' runs or never asks for its geometry.
const WriterCase kWriters[] = {
    {"Raw",
     [](const auto& s, const auto&, const auto& b) { writeRawSlices(s, b, silent, written); },
     {"0001.raw", "0002.raw", "0003.raw"}},
    {"Single",
     [](const auto& s, const auto&, const auto& b) {
         writeSingleVolume(s, seriesGeometry(s), b, silent, written);
     },
     {".vol"}},
    {"Filled",
     [](const auto& s, const auto& r, const auto& b) {
         writeFilledVolume(s, seriesGeometry(s), r, b, silent, written);
     },
     {".vol"}},
    {"Runs",
     [](const auto& s, const auto& r, const auto& b) {
         writeRunVolumes(s, seriesGeometry(s), r, b, silent, written);
     },
     {"_1.vol"}},
};

class WriterTest : public ::testing::TestWithParam<WriterCase> {
  protected:
    // The list outlives each test, so without this the records of earlier tests would be checked
    // again.
    WriterTest() { written.clear(); }
    // Joins the files in order, so that three raw files and one volume can be compared with the
    // same expected bytes.
    std::string joined() {
        std::string bytes;
        for (const auto& name : GetParam().volumes) {
            bytes += test::readFile(outputPath(base, name));
        }
        return bytes;
    }
    test::TempDir dir;
    // Stands after dir because members are initialised in the order of their declaration and this
    // one is made from dir.
    NativeText base = (dir / "scan").native();
};

TEST_P(WriterTest, EveryBlockHasTheFirstSlicesSizeAndShortOnesEndInZeros) {
    DicomSeries series;
    series.slices.push_back(test::handSlice(dir / "a", "AAAAAAAA", 2, 2, 2));
    // Larger than the first slice: only its first S bytes are taken.
    series.slices.push_back(test::handSlice(dir / "b", "BBBBBBBBBBBBBBBBBB", 3, 3, 2));
    // Shorter: its block ends in zeros, not in the previous slice's bytes.
    series.slices.push_back(test::handSlice(dir / "c", "CC", 1, 1, 2));
    // The one run covers slices 0 to 2 and has no fill blocks after it, so the filled volume and
    // the run volume hold the same blocks as the single volume. S is 2 * 2 * 2 = 8 bytes: b gives
    // 8 of its 18 bytes, and c gives its 2 and then 6 zeros.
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
        // S is 2 * 2 * 0 = 0, so none of the four bytes in each file may be copied.
        series.slices.push_back(test::handSlice(dir / name, "ABCD", 2, 2, 0));
    }
    GetParam().write(series, {{0, 3, 3, 0}}, base);
    for (const auto& name : GetParam().volumes) {
        // Existence is checked on its own, as the files must be created even though no byte goes
        // into them.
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
        // 100 bytes are more than any writer puts in a file here (4 in a raw slice, 12 in a
        // volume), so a file that was not cut would still end in x.
        test::writeFile(outputPath(base, name), std::string(100, 'x'));
    }
    GetParam().write(series, {{0, 3, 3, 0}}, base);
    EXPECT_EQ(joined(), "ABCDABCDABCD");
}

TEST_P(WriterTest, ColourSlicesCopyEverySampleOfEveryPixel) {
    DicomSeries series;
    for (const char* name : {"a", "b", "c"}) {
        // S is 1 * 2 pixels of 3 samples of 1 byte, so 6 bytes. The slice's name adds a seventh
        // byte that must not reach the output.
        series.slices.push_back(test::handSlice(dir / name, std::string("RGBrgb") + name, 1, 2, 1));
        series.slices.back()->samplesPerPixel = 3;
    }
    GetParam().write(series, {{0, 3, 3, 0}}, base);
    EXPECT_EQ(joined(), "RGBrgbRGBrgbRGBrgb");
    // Descriptors have records in this list too, and they must give the same sample count.
    for (const WrittenFile& file : written) {
        EXPECT_EQ(file.samples.samplesPerPixel, 3u);
    }
}

// The descriptor's text as its volume's record tells it.
std::string descriptorOf(const WrittenFile& volume) {
    // Takes the described rows and columns, not those of the blocks: in a run volume the two can
    // differ.
    return volumeDescriptorText(volume.describedRows, volume.describedColumns, volume.slices,
                                volume.rowPitch, volume.columnPitch, volume.slicePitch);
}

TEST_P(WriterTest, DescribesEveryFileAsItLiesOnDisk) {
    DicomSeries series;
    series.slices.push_back(test::handSlice(dir / "a", "AAAAAAAA", 2, 2, 2));
    series.slices.push_back(test::handSlice(dir / "b", "BBBBBBBBBBBBBBBBBB", 3, 3, 2));
    series.slices.push_back(test::handSlice(dir / "c", "CC", 1, 1, 2));
    // Set on the first slice alone, yet the loop expects it in every record, also in those of the
    // raw files made from b and c.
    series.slices.front()->pixelRepresentation = 1;
    series.slices.front()->samplesPerPixel = 1;
    GetParam().write(series, {{0, 3, 3, 0}}, base);

    std::vector<std::filesystem::path> data;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const WrittenFile& file = written[i];
        SCOPED_TRACE(file.path.string());
        // This and the checks up to the kind apply to descriptors as well, whose records carry the
        // size and samples of the blocks they describe.
        EXPECT_EQ(file.bytes, std::filesystem::file_size(file.path));
        // Every block has the first slice's size and samples.
        EXPECT_EQ(file.rows, 2u);
        EXPECT_EQ(file.columns, 2u);
        EXPECT_EQ(file.samples.bytesPerSample, 2u);
        EXPECT_TRUE(file.samples.isSigned);
        EXPECT_EQ(file.samples.samplesPerPixel, 1u);
        if (file.kind == WrittenKind::Descriptor) {
            continue;
        }
        data.push_back(file.path);
        if (file.kind == WrittenKind::Volume) {
            // Its descriptor follows it and says what its record says.
            ASSERT_LT(i + 1, written.size());
            EXPECT_EQ(written[i + 1].kind, WrittenKind::Descriptor);
            EXPECT_EQ(test::readFile(written[i + 1].path), descriptorOf(file));
            EXPECT_EQ(file.slices, 3u);
        } else {
            EXPECT_EQ(file.kind, WrittenKind::RawSlice);
            EXPECT_EQ(file.slices, 1u);
        }
    }
    std::vector<std::filesystem::path> expected;
    for (const auto& name : GetParam().volumes) {
        expected.push_back(outputPath(base, name));
    }
    // Compares the paths in the order they were written. It also fails if no record was made at
    // all, in which case the loop above would have checked nothing.
    EXPECT_EQ(data, expected);
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes a slice without pixel bytes, whose block is therefore all zeros, at 2 bytes per sample.
// The column spacing is twice the row spacing, so that a swapped pair of pitches shows in a
// descriptor.
std::unique_ptr<SliceHeader> locatedSlice(const std::filesystem::path& file, std::uint16_t rows,
                                          std::uint16_t columns, double location, double spacing) {
    auto slice = test::handSlice(file, "", rows, columns, 2);
    slice->sliceLocation = location;
    slice->pixelSpacing = {spacing, spacing * 2};
    return slice;
}

// Runs of 30, 1 and 60 slices; the later runs' first slices have geometry of their own.
DicomSeries threeRunsOfTheirOwnGeometry(const std::filesystem::path& dir) {
    DicomSeries series;
    for (int i = 0; i < 91; ++i) {
        const bool secondRun = i == 30;
        const bool thirdRunStart = i == 31;
        // Only the first slice of the third run has 9 columns; the others have 5. A descriptor
        // that gives 9 can therefore have taken it only from that slice.
        series.slices.push_back(locatedSlice(dir / std::to_string(i), secondRun ? 7 : 4,
                                             thirdRunStart ? 9 : 5, i < 30 ? 10 - i : -100 - i,
                                             secondRun ? 0.25 : 0.5));
    }
    series.slices[29]->sliceLocation = -19;
    return series;
}
// Each run gives its first slice, the slice after its last, its number of slices and the fill
// blocks that follow it in the filled volume. The filled depth is thus 30 + 3 + 1 + 1 + 60 = 95.
const SliceRuns kThreeRuns = {{0, 30, 30, 3}, {30, 31, 1, 1}, {31, 91, 60, 0}};

// The hand slices have no Image Position, so their positions are their Slice Locations: the
// first run from 10 down to -19, one slice at -130, the last run from -131 down to -190.
TEST(Descriptors, SlicePitchIsThePositionSpanOverTheStepsBetweenBlocks) {
    test::TempDir dir;
    const NativeText base = (dir / "scan").native();
    DicomSeries series = threeRunsOfTheirOwnGeometry(dir.path());
    const SeriesGeometry geometry = seriesGeometry(series);
    const SliceRuns& runs = kThreeRuns;

    writeRunVolumes(series, geometry, runs, base, silent, written);
    // From 10 down to -19 is a span of 29 over the 29 steps between 30 slices, so the pitch is 1.
    EXPECT_EQ(test::readFile(outputPath(base, "_1.vif")),
              volumeDescriptorText(4, 5, 30, 0.5, 1, 29.0 / 29));
    // One slice: its Slice Thickness.
    series.slices[30]->sliceThickness = 2.5;
    // The volumes are written again because the thickness was set only after the first call.
    writeRunVolumes(series, geometry, runs, base, silent, written);
    EXPECT_EQ(test::readFile(outputPath(base, "_2.vif")),
              volumeDescriptorText(7, 5, 1, 0.25, 0.5, 2.5));
    // From -131 down to -190 is a span of 59 over 59 steps.
    EXPECT_EQ(test::readFile(outputPath(base, "_3.vif")),
              volumeDescriptorText(4, 9, 60, 0.5, 1, 59.0 / 59));
    // Checks the pitch line as plain text too, so that it does not rest on volumeDescriptorText
    // alone.
    EXPECT_NE(test::readFile(outputPath(base, "_1.vif")).find("pitch 0.5 1 1\r\n"),
              std::string::npos);

    // The single and the filled volume measure from the series' first to its last slice.
    writeSingleVolume(series, geometry, base, silent, written);
    // The span is 200 over the 90 steps between 91 slices. This has to be read before the filled
    // volume is written, as that one replaces the same .vif.
    EXPECT_EQ(test::readFile(outputPath(base, ".vif")),
              volumeDescriptorText(4, 5, 91, 0.5, 1, (10.0 + 190.0) / 90));
    writeFilledVolume(series, geometry, runs, base, silent, written);
    // The same span of 200 is now shared by 95 blocks, so 94 steps: the fill blocks make the pitch
    // smaller.
    EXPECT_EQ(test::readFile(outputPath(base, ".vif")),
              volumeDescriptorText(4, 5, 95, 0.5, 1, (10.0 + 190.0) / 94));
}

// A run volume's record keeps apart the size its blocks hold (the series' first slice's) and the
// size its .vif gives (its own first slice's); the filled volume's depth counts its fill blocks.
TEST(Descriptions, TellTheDescriptorsGeometryBesideTheBlocks) {
    test::TempDir dir;
    const NativeText base = (dir / "scan").native();
    const DicomSeries series = threeRunsOfTheirOwnGeometry(dir.path());
    // A list of its own, because the checks below count on the first record being at index 0 and
    // no fixture clears the shared list here.
    WrittenFiles runs;
    writeRunVolumes(series, seriesGeometry(series), kThreeRuns, base, silent, runs);
    // Three volumes, each followed by its descriptor: volume k is at 2 * k and its .vif right
    // after it. The test stops here on another count, before indexing past the end.
    ASSERT_EQ(runs.size(), 6u);
    const struct {
        std::uint32_t describedRows, describedColumns;
        std::uint64_t depth;
    } kRuns[] = {{4, 5, 30}, {7, 5, 1}, {4, 9, 60}};
    for (std::size_t k = 0; k < 3; ++k) {
        const WrittenFile& volume = runs[2 * k];
        SCOPED_TRACE(volume.path.string());
        EXPECT_EQ(volume.path, outputPath(base, "_" + std::to_string(k + 1) + ".vol"));
        EXPECT_EQ(volume.kind, WrittenKind::Volume);
        EXPECT_EQ(volume.run, static_cast<std::int64_t>(k + 1));
        // Blocks are 4 by 5 in all three volumes, while the described sizes of the second and
        // third are 7 by 5 and 4 by 9.
        EXPECT_EQ(volume.rows, 4u);
        EXPECT_EQ(volume.columns, 5u);
        EXPECT_EQ(volume.describedRows, kRuns[k].describedRows);
        EXPECT_EQ(volume.describedColumns, kRuns[k].describedColumns);
        EXPECT_EQ(volume.slices, kRuns[k].depth);
        EXPECT_EQ(runs[2 * k + 1].path, outputPath(base, "_" + std::to_string(k + 1) + ".vif"));
        EXPECT_EQ(test::readFile(runs[2 * k + 1].path), descriptorOf(volume));
    }

    WrittenFiles filled;
    writeFilledVolume(series, seriesGeometry(series), kThreeRuns, base, silent, filled);
    ASSERT_EQ(filled.size(), 2u);
    EXPECT_EQ(filled[0].slices, 95u);
    // Run number 0 goes with a name without a number, where run volumes count from 1.
    EXPECT_EQ(filled[0].run, 0);
    // 95 blocks of 4 * 5 pixels of 2 bytes make 3800 bytes, fill blocks included.
    EXPECT_EQ(filled[0].bytes, 95u * 4 * 5 * 2);
    EXPECT_EQ(test::readFile(filled[1].path), descriptorOf(filled[0]));
}

TEST(Descriptions, ARawSliceHasItsOwnPixelSpacing) {
    test::TempDir dir;
    DicomSeries series;
    series.slices.push_back(locatedSlice(dir / "a", 2, 3, 0, 0.5));
    series.slices.push_back(locatedSlice(dir / "b", 4, 4, 0, 0.75));
    WrittenFiles raws;
    writeRawSlices(series, (dir / "scan").native(), silent, raws);
    // One record for each slice: raw slices get no descriptor.
    ASSERT_EQ(raws.size(), 2u);
    EXPECT_EQ(raws[1].path, dir / "scan0002.raw");
    EXPECT_EQ(raws[1].rowPitch, 0.75);
    EXPECT_EQ(raws[1].columnPitch, 1.5);
    // A single raw slice has no neighbour in its file to measure a distance to, and its record
    // gives 0.
    EXPECT_EQ(raws[1].slicePitch, 0.0);
    // Its size is still the first slice's, as its block is.
    EXPECT_EQ(raws[1].rows, 2u);
    EXPECT_EQ(raws[1].columns, 3u);
    // That is 12 bytes, where the second slice's own 4 by 4 pixels would take 32.
    EXPECT_EQ(raws[1].bytes, 2u * 3 * 2);
}

}  // namespace
}  // namespace pelorin
