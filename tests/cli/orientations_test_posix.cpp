// Slices that are no one stack: a three-plane localizer (slices in three orientations) and
// slices that are not placed at all, through every mode of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// Three slices each of an axial, a coronal and a sagittal plane, one series (instances 1 to 9);
// the names of the coronal and sagittal files, in Instance Number order.
std::vector<std::string> writeLocalizer(const fs::path& folder) {
    sample::SeriesOptions plane;
    plane.positions = 3;
    plane.rows = plane.columns = 4;
    // One series and study UID for all three calls make the nine slices one series, so the program
    // meets the mixed planes together.
    plane.seriesUid = "2.25.9000";
    plane.studyUid = "2.25.9001";
    plane.thickness = 10;
    std::vector<std::string> others;
    // Row direction first, then column direction. The coronal and sagittal columns run towards -z,
    // so their pictures have the head at the top.
    const std::array<double, 6> kPlanes[] = {
        {1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}};
    for (int k = 0; k < 3; ++k) {
        plane.orientation = kPlanes[k];
        // Gives 1, 4 and 7, so the planes hold instances 1 to 3, 4 to 6 and 7 to 9 without
        // overlap.
        plane.firstInstance = 1 + 3 * k;
        plane.seed = 10 + static_cast<std::uint64_t>(k);
        for (const fs::path& file : sample::writeSeries(folder, plane)) {
            // The axial files are left out because the expected message names only slices outside
            // that plane: six files, of which it spells out three.
            if (k > 0) {
                others.push_back(file.filename().string());
            }
        }
    }
    return others;
}

// One way of running the converter on the localizer. The test tells the kinds apart by isRefused
// and by the number of options, so a new case has to fit that scheme.
struct LocalizerCase {
    const char* name;
    std::vector<std::string> options;
    int status;
    bool isRefused;
    // Compared as a vector with what writtenOutputs lists, so the order counts as well as the
    // content. Empty means the run must leave no output behind.
    std::vector<std::string> written;  // suffixes
};

void PrintTo(const LocalizerCase& c, std::ostream* out) {
    *out << c.name;
}

class ThreePlaneLocalizer : public ::testing::TestWithParam<LocalizerCase> {};

TEST_P(ThreePlaneLocalizer, IsNoVolume) {
    const LocalizerCase& c = GetParam();
    test::TempDir dir;
    const std::vector<std::string> others = writeLocalizer(dir / "in");
    const auto run = test::convertInToOut(dir.path(), c.options);
    EXPECT_EQ(run.status, c.status) << run.err;
    // The text shared by the refusal and the warning. The three names are the coronal slices,
    // instances 4 to 6; the sagittal ones are the "3 more". It ends in "; " so that either ending
    // can follow.
    const std::string fact =
        "the slices lie in 3 different orientations (a localizer or a radial series), so they "
        "are no volume: " +
        others[0] + ", " + others[1] + ", " + others[2] + " and 3 more; ";
    if (c.isRefused) {
        // The whole of the error output is compared, so a second message would fail the test too.
        EXPECT_EQ(run.err, "pelorin-convert: not converted: " + fact +
                               "convert them with --mode raw, one file a slice, or give "
                               "--as-stored to stack them as stored\n");
    } else if (c.options.size() > 2) {  // --as-stored
        // Said once, and no word of a tilted gantry or of the Instance Number order.
        EXPECT_EQ(run.err, "pelorin-convert: warning: " + fact + "they are stacked as stored\n");
    } else {
        EXPECT_EQ(run.err, "");
    }
    std::vector<std::string> written;
    for (const auto& [suffix, bytes] : test::writtenOutputs(dir / "out", "s")) {
        written.push_back(suffix);
    }
    EXPECT_EQ(written, c.written);
}

// Raw writes one numbered file a slice, hence nine. The stacked volume asks for no header and so
// gets only its .vif and .vol.
INSTANTIATE_TEST_SUITE_P(
    Modes, ThreePlaneLocalizer,
    ::testing::Values(
        LocalizerCase{"Volume", {"--mode", "volume", "--header", "nrrd"}, 1, true, {}},
        LocalizerCase{"Filled", {"--mode", "filled", "--header", "nrrd"}, 1, true, {}},
        LocalizerCase{"Runs", {"--mode", "runs", "--header", "nrrd"}, 1, true, {}},
        LocalizerCase{"Raw",
                      {"--mode", "raw"},
                      0,
                      false,
                      {"0001.raw", "0002.raw", "0003.raw", "0004.raw", "0005.raw", "0006.raw",
                       "0007.raw", "0008.raw", "0009.raw"}},
        LocalizerCase{
            "VolumeAsStored", {"--mode", "volume", "--as-stored"}, 0, false, {".vif", ".vol"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThreePlaneLocalizerInfo, SaysAConversionRefusesIt) {
    test::TempDir dir;
    writeLocalizer(dir / "in");
    const auto run = runProgram(kConvert, {"--info", (dir / "in").string()});
    // Unlike a conversion, --info succeeds on such a series and puts the warning in its report on
    // standard output, not in the error output.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("warning: the slices lie in 3 different orientations (a localizer or "
                           "a radial series), so they are no volume: "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("; a conversion refuses this unless --as-stored is given\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("tilted gantry"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tilt: - (the slices lie in several orientations)\n"), std::string::npos)
        << run.out;
}

// Slices with neither Image Position nor Image Orientation: one warning, and headers that give
// spacings only.
TEST(UnplacedSeries, ConvertsWithOneWarningAndHeadersOfSpacingsOnly) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 4;
    options.rows = options.columns = 2;
    // Leaves out both position and orientation, so the program cannot work out where the volume
    // lies.
    options.placed = false;
    sample::writeSeries(dir / "in", options);
    fs::create_directory(dir / "out");
    const auto run =
        runProgram(kConvert, {"--mode", "volume", "--header", "nrrd", "--header", "mhd",
                              (dir / "in").string(), (dir / "out" / "s").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "pelorin-convert: warning: no slice has both an Image Position (0020,0032) and a "
              "usable Image Orientation (0020,0037); the volume is not placed, and its headers "
              "give its spacings only\n");
    const auto outputs = test::writtenOutputs(dir / "out", "s");
    // No space, space directions or space origin line may appear: plain spacings stand in their
    // place. The sizes are columns, rows and slices. The test sets no spacing itself, so the 0.5
    // and 1.25 rest on the defaults of SeriesOptions.
    EXPECT_EQ(
        outputs.at(".nhdr"),
        "NRRD0004\ntype: int16\ndimension: 3\nsizes: 2 2 4\nendian: little\nencoding: "
        "raw\nspacings: 0.5 0.5 1.25\ndata file: s.vol\nrescale slope:=1\nrescale intercept:=0\n");
    // The same for MetaImage: ElementSpacing is there, but neither an offset nor a transform
    // matrix.
    EXPECT_EQ(outputs.at(".mhd"),
              "ObjectType = Image\nNDims = 3\nDimSize = 2 2 4\nElementSpacing = 0.5 0.5 "
              "1.25\nElementType = MET_SHORT\nBinaryData = True\nElementByteOrderMSB = "
              "False\nElementDataFile = s.vol\n");
}

}  // namespace
}  // namespace pelorin
