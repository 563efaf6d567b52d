// pelorin-convert --info: the series as a conversion would load it, and what would surprise.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::kConvert;
using test::runProgram;

// Nine positions without 3 and 7 leave seven slices in three runs: 1 to 2, 4 to 6 and 8 to 9. Both
// the full report and the warning cases start from this series, so a change here alters the counts
// and sizes in their expected texts.
sample::SeriesOptions infoSeries() {
    sample::SeriesOptions options;
    options.positions = 9;
    options.rows = 5;
    options.columns = 4;
    options.bitsStored = 12;
    options.gaps = {3, 7};
    return options;
}

// Compares the whole report as text, so any change to its wording or order must be repeated here.
TEST(SeriesInfo, ListsTheSeriesAndItsRunsAndWritesNothing) {
    test::TempDir dir;
    sample::writeSeries(dir / "in", infoSeries());
    // A folder and a text file give one skipped entry of each kind: 7 slices and these 2 make the
    // 9 entries listed.
    std::filesystem::create_directory(dir / "in" / "sub");
    test::writeFile(dir / "in" / "notes.txt", "text");

    const auto run = runProgram(kConvert, {"--info", (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // A slice takes 5 x 4 samples of 2 bytes, 40 bytes; 12 bits stored still occupy 16. Instance 2
    // lies at -1.25 and the next slice, instance 4, at -3.75: a step of 2.5 is two typical steps,
    // so one slice is absent. A run's "missing" counts the slices absent after it, hence 0 for the
    // last, and the filled depth is 7 slices plus 2 absent, 9.
    EXPECT_EQ(run.out,
              "series found: 1\n"
              "  2.25.22: number 1, modality CT, 7 slices, 5 x 4\n"
              "folder: " +
                  (dir / "in").string() + "/\n" +
                  "entries listed: 9\n"
                  "slices loaded: 7\n"
                  "entries skipped: 2\n"
                  "  1 entry is not a regular file (a folder, pipe or device): sub\n"
                  "  1 file is not DICOM: notes.txt\n"
                  "transfer syntax: 1.2.840.10008.1.2.1, Explicit VR Little Endian (read as "
                  "stored)\n"
                  "rows x columns: 5 x 4\n"
                  "bits allocated: 16\n"
                  "bits stored: 12\n"
                  "pixel representation: 1 (signed)\n"
                  "samples per pixel: 1\n"
                  "bytes per slice: 40\n"
                  "slice thickness: 1.25\n"
                  "pixel spacing: 0.5 0.5\n"
                  "slice normal: 0 0 1\n"
                  "positions: Image Position along the slice normal, falling\n"
                  "typical step: 1.25\n"
                  "spacing: 1.25 (the typical step)\n"
                  "tilt: 0 degrees\n"
                  "rescale slope: 1\n"
                  "rescale intercept: 0\n"
                  "instance numbers: 1 to 9\n"
                  "gaps: 2\n"
                  "  after instance 2 (position -1.25): step 2.5, 1 absent slice\n"
                  "  after instance 6 (position -6.25): step 2.5, 1 absent slice\n"
                  "runs: 3 (filled volume depth 9)\n"
                  "  run 1: instances 1 to 2, count 2, missing 1\n"
                  "  run 2: instances 4 to 6, count 3, missing 1\n"
                  "  run 3: instances 8 to 9, count 2, missing 0\n");
    std::size_t entries = 0;
    // The iterator does not descend, so only the input folder itself should be counted; a file
    // written beside it would make two.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "--info wrote something";
}

struct WarningCase {
    const char* name;
    // Called with the input folder and the options before the main series is written. It may
    // change the options, add files of its own to the folder, or both.
    std::function<void(const std::filesystem::path&, sample::SeriesOptions&)> make;
    // The text that follows "warning: ". It may stop early, as at "IM", where the name of a file
    // begins.
    const char* warning;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const WarningCase& c, std::ostream* out) {
    *out << c.name;
}

class SeriesWarningTest : public ::testing::TestWithParam<WarningCase> {};

// Lets the case alter the series or its folder, writes the series, and expects --info to succeed
// all the same: what surprises is reported on standard output and does not change the status.
TEST_P(SeriesWarningTest, WarnsOfWhatWouldSurprise) {
    test::TempDir dir;
    sample::SeriesOptions options = infoSeries();
    // Must come before writeSeries, which uses the options as the case leaves them.
    GetParam().make(dir / "in", options);
    sample::writeSeries(dir / "in", options);
    const auto run = runProgram(kConvert, {"--info", (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string expected = std::string("\nwarning: ") + GetParam().warning;
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    // The first "warning:" of the report must be the expected one. The expected text begins with a
    // newline, so the word itself stands one character further on.
    EXPECT_EQ(run.out.find("warning:"), run.out.find(expected) + 1) << "only this warning";
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, SeriesWarningTest,
    ::testing::Values(
        WarningCase{"SeveralSeries",
                    [](const auto& folder, auto& options) {
                        // A second series in the same folder, written at once under another UID,
                        // with instances from 20 and positions from -100. The options of the main
                        // series stay as they were, so the folder ends with two UIDs.
                        auto other = options;
                        other.seriesUid = "1.2.3.4";
                        other.seed = 77;
                        other.firstInstance = 20;
                        other.firstZ = -100;
                        other.gaps = {};
                        sample::writeSeries(folder, other);
                    },
                    "the folder holds 2 Series Instance UIDs"},
        WarningCase{"Encapsulated", [](const auto&, auto& o) { o.encapsulated = true; },
                    "7 slices hold compressed (encapsulated) pixel data (transfer syntax "
                    "1.2.840.10008.1.2.1, Explicit VR Little Endian): "},
        WarningCase{"OtherGeometry",
                    [](const auto& folder, auto& options) {
                        auto odd = options;
                        odd.rows = 6;
                        // The main series is not written yet, so the folder has to be made before
                        // a single slice can go into it.
                        std::filesystem::create_directories(folder);
                        // Instance 10 at 9 x -1.25 = -11.25 continues the series by one regular
                        // step, so that its 6 rows against 5 are the only thing odd about it.
                        sample::writeSlice(folder, odd, {10, -11.25, 9});
                    },
                    "1 slice differs in size from the first slice (5 x 4, 2 bytes per sample, 1 "
                    "sample per pixel): IM"},
        WarningCase{"ShortPixelData",
                    [](const auto& folder, auto& options) {
                        std::filesystem::create_directories(folder);
                        const auto cut = sample::writeSlice(folder, options, {10, -11.25, 9});
                        // The pixel data ends the file, so cutting 8 bytes leaves 32 of the 40
                        // that a block needs.
                        std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 8);
                    },
                    "1 slice holds fewer pixel data bytes than a block (40): IM"},
        WarningCase{"SeveralSamples", [](const auto&, auto& o) { o.samplesPerPixel = 3; },
                    "7 slices have more than one sample per pixel (3, RGB, pixel by pixel): "},
        WarningCase{"NoBytesPerPixel",
                    [](const auto&, auto& o) {
                        // Four bits do not fill a byte, which makes 0 whole bytes per sample. Bits
                        // Stored is lowered too, since 12 would not fit in 4.
                        o.bitsAllocated = 4;
                        o.bitsStored = 4;
                    },
                    "the first slice has 0 bytes per sample (Bits Allocated 4); every output "
                    "block is empty"},
        WarningCase{"OrderAgainstPositions",
                    [](const auto&, auto& o) {
                        // By Instance Number the places now run 1, 2, 3, 6, 5, 4, 7, 8, 9: the
                        // steps 6 to 5 and 5 to 4 rise and the other six fall. Without gaps there
                        // are nine slices and so the 8 steps of the message.
                        o.swappedInstances = {{4, 6}};
                        o.gaps = {};
                    },
                    "the Instance Number order disagrees with the slice positions: they rise at 2 "
                    "and fall at 6 of 8 steps; steps against the series' direction (falling) are "
                    "never gaps, and --order position orders the slices by position"},
        WarningCase{
            "Sheared",
            [](const auto&, auto& o) {
                // Each slice is shifted within its plane as the tilt asks, and the angle must come
                // back unchanged from the positions.
                o.tiltDegrees = 12.5;
                o.gaps = {};
            },
            "the slice positions do not lie along the slice normal but lean from it by 12.5 "
            "degrees (a tilted gantry); the slices are stacked as stored, so the volume is "
            "sheared by that angle"}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing to load the run fails with status 1. The message names the folder with a slash
// added and says why no slice was found, and standard output stays empty.
TEST(SeriesInfo, AFolderWithoutSlicesFails) {
    test::TempDir dir;
    const auto run = runProgram(kConvert, {"--info", dir.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelorin-convert: no DICOM slice found in folder: " + dir.path().string() +
                           "/ (the folder is empty)\n");
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace pelorin
