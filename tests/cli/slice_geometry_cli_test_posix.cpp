// Series as scanners write them, made by the sample maker and converted as a user would: head
// first and feet first, MR with slice gaps, overlapping CT, sagittal and oblique slices, missing
// Slice Locations, Instance Numbers against the positions, a tilted gantry. Each gives the runs,
// absent slices, block count, fill positions and slice pitches worked out by hand below, and
// every mode's files are those the series' own making predicts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::kConvert;
using test::runProgram;

struct RunShape {
    std::uint32_t count;
    std::uint32_t missing;
    bool operator==(const RunShape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RunShape& run) {
    return out << "{" << run.count << ", " << run.missing << "}";
}

struct GeometryCase {
    const char* name;
    std::function<void(sample::SeriesOptions&)> make;
    bool byPosition;
    std::vector<RunShape> runs;
    std::vector<std::size_t> fillBlocks;  // where the filled volume's fill blocks stand
    std::uint64_t blocks;                 // of the filled volume
    double volumePitch;                   // the .vif's slice pitch of mode volume
    double filledPitch;                   // of mode filled
    std::vector<double> runPitches;       // of each volume of mode runs
    const char* warning = "";             // a warning --info gives, when not empty
};

void PrintTo(const GeometryCase& c, std::ostream* out) {
    *out << c.name;
}

const auto kSagittal = std::array<double, 6>{0, 1, 0, 0, 0, -1};
// Rotated by 30 degrees about x.
const auto kOblique = std::array<double, 6>{1, 0, 0, 0, 0.8660254038, -0.5};

const GeometryCase kCases[] = {
    {"HeadFirstCtOneAbsent",
     [](auto& o) { o.positions = 12, o.thickness = 1.5, o.gaps = {6}, o.positionJitter = 0.0004; },
     false,
     {{5, 1}, {6, 0}},
     {5},
     12,
     16.5 / 10,
     1.5,
     {1.5, 1.5}},
    {"HeadFirstCtThreeAbsent",
     [](auto& o) {
         o.positions = 12, o.thickness = 1.5, o.gaps = {4, 5, 6};
     },
     false,
     {{3, 3}, {6, 0}},
     {3, 4, 5},
     12,
     16.5 / 8,
     1.5,
     {1.5, 1.5}},
    {"FeetFirstCtOneAbsent",
     [](auto& o) {
         o.positions = 12, o.thickness = 1.5, o.zStep = -1.5, o.gaps = {6};
         o.positionJitter = 0.0004;
     },
     false,
     {{5, 1}, {6, 0}},
     {5},
     12,
     16.5 / 10,
     1.5,
     {1.5, 1.5}},
    {"FeetFirstCtThreeAbsentApart",
     [](auto& o) {
         o.positions = 12, o.thickness = 1.5, o.zStep = -1.5, o.gaps = {3, 7, 9};
     },
     false,
     {{2, 1}, {3, 1}, {1, 1}, {3, 0}},
     {2, 6, 8},
     12,
     16.5 / 8,
     1.5,
     {1.5, 1.5, 1.5, 1.5}},
    {"MrThickness5Step6",
     [](auto& o) { o.positions = 20, o.thickness = 5, o.zStep = 6, o.modality = "MR"; },
     false,
     {{20, 0}},
     {},
     20,
     6,
     6,
     {6}},
    {"MrThickness5Step6OneAbsent",
     [](auto& o) {
         o.positions = 20, o.thickness = 5, o.zStep = 6, o.modality = "MR", o.gaps = {8};
     },
     false,
     {{7, 1}, {12, 0}},
     {7},
     20,
     114.0 / 18,
     6,
     {6, 6}},
    {"OverlappingCtOneAbsent",
     [](auto& o) { o.positions = 30, o.thickness = 1.25, o.zStep = 0.625, o.gaps = {10}; },
     false,
     {{9, 1}, {20, 0}},
     {9},
     30,
     29 * 0.625 / 28,
     0.625,
     {0.625, 0.625}},
    {"SagittalOneAbsent",
     [](auto& o) {
         o.positions = 10, o.orientation = kSagittal, o.gaps = {4}, o.positionJitter = 0.0004;
     },
     false,
     {{3, 1}, {6, 0}},
     {3},
     10,
     9 * 1.25 / 8,
     1.25,
     {1.25, 1.25}},
    {"ObliqueOneAbsent",
     [](auto& o) {
         o.positions = 10, o.orientation = kOblique, o.gaps = {4}, o.positionJitter = 0.0003;
     },
     false,
     {{3, 1}, {6, 0}},
     {3},
     10,
     9 * 1.25 / 8,
     1.25,
     {1.25, 1.25}},
    {"NoSliceLocation",
     [](auto& o) { o.positions = 8, o.thickness = 2, o.sliceLocation = false; },
     false,
     {{8, 0}},
     {},
     8,
     2,
     2,
     {2}},
    {"OneSlice",
     [](auto& o) { o.positions = 1, o.thickness = 3; },
     false,
     {{1, 0}},
     {},
     1,
     3,
     3,
     {3}},
    {"TwoSlicesStepAboveThickness",
     [](auto& o) { o.positions = 2, o.thickness = 5, o.zStep = 6; },
     false,
     {{2, 0}},
     {},
     2,
     6,
     6,
     {6}},
    {"EqualPositions",
     [](auto& o) { o.positions = 5, o.zStep = 0; },
     false,
     {{5, 0}},
     {},
     5,
     0,
     0,
     {0}},
    // Instance Numbers 3 and 6 at each other's place: in their order the positions go back and
    // forth, and the steps over three places count as gaps.
    {"InstanceNumbersAgainstPositions",
     [](auto& o) {
         o.positions = 8, o.swappedInstances = {{3, 6}};
     },
     false,
     {{2, 3}, {4, 3}, {2, 0}},
     {2, 3, 4, 9, 10, 11},
     14,
     1.25,
     8.75 / 13,
     {1.25, 1.25, 1.25},
     "the Instance Number order disagrees with the slice positions"},
    {"InstanceNumbersAgainstPositionsOrderedByPosition",
     [](auto& o) {
         o.positions = 8, o.swappedInstances = {{3, 6}};
     },
     true,
     {{8, 0}},
     {},
     8,
     1.25,
     1.25,
     {1.25}},
    {"TiltedGantryOneAbsent",
     [](auto& o) { o.positions = 10, o.tiltDegrees = 20, o.gaps = {4}; },
     false,
     {{3, 1}, {6, 0}},
     {3},
     10,
     9 * 1.25 / 8,
     1.25,
     {1.25, 1.25},
     "the slice positions do not lie along the slice normal but lean from it by 20 degrees"},
};

std::vector<RunShape> runsOfInfo(const std::string& info) {
    std::vector<RunShape> runs;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        const auto count = line.find(", count ");
        const auto missing = line.find(", missing ");
        if (line.starts_with("  run ") && count != line.npos && missing != line.npos) {
            runs.push_back({static_cast<std::uint32_t>(std::stoul(line.substr(count + 8))),
                            static_cast<std::uint32_t>(std::stoul(line.substr(missing + 10)))});
        }
    }
    return runs;
}

double slicePitchOf(const std::string& descriptor) {
    const auto at = descriptor.find("pitch ");
    std::istringstream numbers(descriptor.substr(at + 6));
    double row = 0, column = 0, slice = -1;
    numbers >> row >> column >> slice;
    return slice;
}

// The blocks of the filled volume that hold one sample throughout: the fill blocks, as every
// sample slice holds its lowest value first and its highest in the middle.
std::vector<std::size_t> uniformBlocks(const std::string& volume, std::size_t blockBytes) {
    std::vector<std::size_t> found;
    for (std::size_t b = 0; (b + 1) * blockBytes <= volume.size(); ++b) {
        bool isUniform = true;
        for (std::size_t at = 2; at < blockBytes && isUniform; at += 2) {
            isUniform = volume.compare(b * blockBytes + at, 2, volume, b * blockBytes, 2) == 0;
        }
        if (isUniform) {
            found.push_back(b);
        }
    }
    return found;
}

class SliceGeometryCli : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(SliceGeometryCli, RunsGapsPitchesAndFilesFollowThePositions) {
    const GeometryCase& c = GetParam();
    test::TempDir dir;
    sample::SeriesOptions options;
    options.rows = 4;
    options.columns = 6;
    c.make(options);
    sample::writeSeries(dir / "in", options);
    std::vector<std::string> order;
    if (c.byPosition) {
        order = {"--order", "position"};
    }
    const auto withOrder = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), order.begin(), order.end());
        return arguments;
    };

    const auto info = runProgram(kConvert, withOrder({"--info", (dir / "in").string()}));
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(runsOfInfo(info.out), c.runs) << info.out;
    EXPECT_NE(info.out.find("(filled volume depth " + std::to_string(c.blocks) + ")"),
              std::string::npos)
        << info.out;
    if (*c.warning != '\0') {
        EXPECT_NE(info.out.find(std::string("\nwarning: ") + c.warning), std::string::npos)
            << info.out;
    } else {
        EXPECT_EQ(info.out.find("\nwarning: "), std::string::npos) << info.out;
    }

    const char* const kModes[] = {"raw", "volume", "filled", "runs"};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(kModes[mode]);
        const std::filesystem::path out = dir / kModes[mode];
        std::filesystem::create_directory(out);
        const auto run =
            runProgram(kConvert, withOrder({"--quiet", "--mode", kModes[mode],
                                            (dir / "in").string(), (out / "scan").string()}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(test::writtenOutputs(out, "scan"),
                  test::expectedOutputs(options, mode, sample::lowSample(options), c.byPosition));
    }
    EXPECT_NEAR(slicePitchOf(test::readFile(dir / "volume" / "scan.vif")), c.volumePitch, 1e-3);
    const std::string filled = test::readFile(dir / "filled" / "scan.vol");
    const std::size_t blockBytes = std::size_t{options.rows} * options.columns * 2;
    EXPECT_EQ(filled.size(), c.blocks * blockBytes);
    EXPECT_EQ(uniformBlocks(filled, blockBytes), c.fillBlocks);
    EXPECT_NEAR(slicePitchOf(test::readFile(dir / "filled" / "scan.vif")), c.filledPitch, 1e-3);
    for (std::size_t k = 0; k < c.runPitches.size(); ++k) {
        const auto vif = dir / "runs" / ("scan_" + std::to_string(k + 1) + ".vif");
        EXPECT_NEAR(slicePitchOf(test::readFile(vif)), c.runPitches[k], 1e-3) << vif;
    }
    EXPECT_FALSE(std::filesystem::exists(
        dir / "runs" / ("scan_" + std::to_string(c.runPitches.size() + 1) + ".vif")));
}

INSTANTIATE_TEST_SUITE_P(Series, SliceGeometryCli, ::testing::ValuesIn(kCases),
                         test::NamedAfterCase());

// A tilted series' headers follow the slices as they lie: the third axis runs from the first
// slice's Image Position to the last's, while the .vif keeps the step along the normal.
TEST(SliceGeometryCliHeaders, ATiltedVolumeIsShearedInItsHeaders) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.rows = 4;
    options.columns = 6;
    options.positions = 5;
    options.tiltDegrees = 30;
    sample::writeSeries(dir / "in", options);
    const std::string base = (dir / "scan").string();
    const auto run = runProgram(
        kConvert, {"--quiet", "--mode", "volume", "--header", "nrrd", (dir / "in").string(), base});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string header = test::readFile(base + ".nhdr");
    const auto at = header.find("space directions: ");
    ASSERT_NE(at, std::string::npos) << header;
    std::string directions = header.substr(at + 18, header.find('\n', at) - at - 18);
    for (char& ch : directions) {
        ch = ch == '(' || ch == ')' || ch == ',' ? ' ' : ch;
    }
    std::istringstream parts(directions);
    std::vector<double> seen(9);
    for (double& part : seen) {
        parts >> part;
    }
    // Each step: 1.25 down and 1.25 tan(30 degrees) along the column direction, y.
    const std::vector<double> expected = {
        0.5, 0, 0, 0, 0.5, 0, 0, 1.25 * std::tan(std::acos(-1.0) / 6), -1.25};
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_NEAR(seen[k], expected[k], 1e-9) << k << ": " << header;
    }
    EXPECT_NE(test::readFile(base + ".vif").find("pitch 0.5 0.5 1.25\r\n"), std::string::npos);
}

}  // namespace
}  // namespace pelorin
