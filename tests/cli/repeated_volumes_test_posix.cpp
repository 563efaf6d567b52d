// A series that covers its positions five times (a 4-D series: time points, diffusion
// directions) is five volumes, through every mode of the single-folder command and --batch.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "job/conversion_job.h"
#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// The expected texts below spell out 5 and 4 as literals, in the warning, the sizes and the 20
// slices of the .vif, so a change here needs those changed as well.
constexpr int kVolumes = 5;
constexpr int kPositions = 4;

// Volume k (from 0) holds instances 4k + 1 to 4k + 4 at z = 0, -2.5, -5, -7.5; the pixel bytes
// of each volume's slices in order.
std::vector<std::string> writeFourDimensional(const fs::path& folder) {
    // Each pass adds one volume's files to the same folder and keeps its expected bytes, so
    // volumes[k] belongs to the output numbered k + 1.
    std::vector<std::string> volumes;
    for (int k = 0; k < kVolumes; ++k) {
        sample::SeriesOptions options;
        options.positions = kPositions;
        options.rows = 3;
        options.columns = 2;
        options.thickness = 2.5;
        // Every volume starts at the same z, and this is what makes the slices repeat their
        // positions instead of forming one stack of 20.
        options.firstZ = 0;
        options.firstInstance = 1 + kPositions * k;
        options.seriesUid = "2.25.5000";
        options.studyUid = "2.25.5001";
        // Apart from the instance numbers, the seed (40 to 44) is all that differs between the
        // volumes.
        options.seed = 40 + static_cast<std::uint64_t>(k);
        sample::writeSeries(folder, options);
        std::string bytes;
        // The bytes are computed again from the same options, not read back from the files, so the
        // expectation does not depend on a DICOM reader.
        for (const sample::SliceSpec& slice : sample::seriesSlices(options)) {
            bytes += sample::pixelBytes(options, slice);
        }
        volumes.push_back(bytes);
    }
    return volumes;
}

// Compared with the whole error output, so it must be the only message of a conversion into
// several volumes.
const char* const kWarning =
    "pelorin-convert: warning: the slices cover 4 positions 5 times (repeated volumes: time "
    "points, diffusion directions, echoes); modes volume, filled and runs write 5 volumes of 4 "
    "slices, _1 to _5 after the output name\n";

// Stops before the file name, the one part that differs between volumes: all five share one
// origin. The slice direction is -2.5 because z falls from slice to slice.
const char* const kHeader =
    "NRRD0004\ntype: int16\ndimension: 3\nspace: left-posterior-superior\nsizes: 2 3 4\nspace "
    "directions: (0.5,0,0) (0,0.5,0) (0,0,-2.5)\nkinds: domain domain domain\nendian: "
    "little\nencoding: raw\nspace origin: (-0.5,-0.75,0)\ndata file: ";

struct ModeCase {
    const char* mode;
    // In mode runs each volume is split into runs of its own. These volumes have no gap, so each
    // is a single run, and volume 3 is written as s_3_1.vol.
    const char* infix;  // between the base and ".vol": "_k" or "_k_1"
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.mode;
}

class FourDimensionalSeries : public ::testing::TestWithParam<ModeCase> {};

TEST_P(FourDimensionalSeries, IsFiveVolumesPlacedAlike) {
    const ModeCase& c = GetParam();
    test::TempDir dir;
    const std::vector<std::string> volumes = writeFourDimensional(dir / "in");
    fs::create_directory(dir / "out");
    const auto run = runProgram(kConvert, {"--mode", c.mode, "--header", "nrrd",
                                           (dir / "in").string(), (dir / "out" / "s").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, kWarning);
    const auto outputs = test::writtenOutputs(dir / "out", "s");
    // A .vol, a .vif and a .nhdr for each volume, 15 in all. As the loop looks up each of them by
    // name, the count shows that nothing else was written.
    EXPECT_EQ(outputs.size(), 3u * kVolumes);
    for (int k = 1; k <= kVolumes; ++k) {
        const std::string base = "_" + std::to_string(k) + c.infix;
        // An assertion that ends the test, because at() on a missing name would throw instead of
        // telling which volume is absent.
        ASSERT_EQ(outputs.count(base + ".vol"), 1u) << base;
        EXPECT_EQ(outputs.at(base + ".vol"), volumes[k - 1]) << base;
        // The .vif gives rows before columns, so 3 2 4 here is the same volume as 2 3 4 in the
        // NRRD header.
        EXPECT_EQ(outputs.at(base + ".vif"),
                  "VIF 1.0 VE12.8\r\nstart_pt -0.5 -0.5 -0.5\r\nsize 3 2 4\r\npitch 0.5 0.5 "
                  "2.5\r\ndata_type 3\r\n")
            << base;
        // The parentheses are needed: kHeader is a plain pointer, and adding the literal "s" to it
        // first would not compile. Inside them base makes the sum a std::string.
        EXPECT_EQ(outputs.at(base + ".nhdr"),
                  kHeader + ("s" + base + ".vol\nrescale slope:=1\nrescale intercept:=0\n"))
            << base;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FourDimensionalSeries,
                         ::testing::Values(ModeCase{"volume", ""}, ModeCase{"filled", ""},
                                           ModeCase{"runs", "_1"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// The window's conversion writes each volume as the command line does, into the same files, in
// every mode.
TEST(FourDimensionalSeriesWindow, WritesTheFilesOfTheCommandLine) {
    test::TempDir dir;
    writeFourDimensional(dir / "in");
    // The first entry has to name std::pair, since the list's type is deduced from it; the bare
    // braces after it then convert to that type.
    for (const auto& [mode, code] : {std::pair{"raw", kMultiRaw},
                                     {"volume", kSingleVolume},
                                     {"filled", kFilledVolume},
                                     {"runs", kRunVolumes}}) {
        SCOPED_TRACE(mode);
        // Each mode gets two folders of its own, so the files of an earlier mode cannot enter the
        // counts.
        const fs::path cli = dir / (std::string(mode) + "_cli");
        const fs::path window = dir / (std::string(mode) + "_window");
        fs::create_directories(cli);
        fs::create_directories(window);
        const auto run = runProgram(
            kConvert, {"--quiet", "--mode", mode, (dir / "in").string(), (cli / "s").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        test::RecordingSink progress;
        test::RecordingReporter errors;
        // Joining an empty path ends the input folder with a separator, which is the form handed
        // to runConversion here.
        EXPECT_EQ(runConversion(code, (dir / "in" / "").native(), (window / "s").native(), progress,
                                errors),
                  0);
        const auto written = test::writtenOutputs(cli, "s");
        // Raw gives 20 files; the others give a .vol and a .vif a volume, 10 in all. Without this
        // check two empty folders would pass the comparison below.
        EXPECT_EQ(written.size(), code == kMultiRaw ? std::size_t{kVolumes * kPositions}
                                                    : std::size_t{2 * kVolumes});
        EXPECT_EQ(test::writtenOutputs(window, "s"), written);
    }
}

TEST(FourDimensionalSeriesRaw, StaysOneFilePerSlice) {
    test::TempDir dir;
    const std::vector<std::string> volumes = writeFourDimensional(dir / "in");
    fs::create_directory(dir / "out");
    const auto run = runProgram(
        kConvert, {"--mode", "raw", (dir / "in").string(), (dir / "out" / "s").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Raw does not split the series, so the warning about repeated volumes must not appear.
    EXPECT_EQ(run.err, "");
    std::string all;
    // Joining the files gives the expected bytes only if they are listed in slice order, so this
    // checks the numbering of the files as well as their content.
    for (const auto& [suffix, bytes] : test::writtenOutputs(dir / "out", "s")) {
        all += bytes;
    }
    std::string expected;
    for (const std::string& volume : volumes) {
        expected += volume;
    }
    EXPECT_EQ(all, expected);
    EXPECT_EQ(test::writtenOutputs(dir / "out", "s").size(), std::size_t{kVolumes * kPositions});
}

TEST(FourDimensionalSeriesInfo, ListsTheVolumes) {
    test::TempDir dir;
    writeFourDimensional(dir / "in");
    const auto run = runProgram(kConvert, {"--info", (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nvolumes: 5 of 4 slices (split by the positions, which the slices "
                           "cover 5 times)\n"),
              std::string::npos)
        << run.out;
    // The report must not point to --order position for a series that is split into volumes.
    EXPECT_EQ(run.out.find("--order position"), std::string::npos) << run.out;
}

TEST(FourDimensionalSeriesBatch, WritesTheVolumesUnderTheSeriesName) {
    test::TempDir dir;
    const std::vector<std::string> volumes = writeFourDimensional(dir / "tree" / "a");
    const auto run = runProgram(kConvert, {"--batch", "--mode", "volume", "--name", "scan",
                                           (dir / "tree").string(), (dir / "out").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto outputs = test::writtenOutputs(dir / "out", "scan");
    for (int k = 1; k <= kVolumes; ++k) {
        const std::string vol = "_" + std::to_string(k) + ".vol";
        ASSERT_EQ(outputs.count(vol), 1u) << vol;
        EXPECT_EQ(outputs.at(vol), volumes[k - 1]) << vol;
    }
    // No header is asked for, so each volume has a .vol and a .vif only.
    EXPECT_EQ(outputs.size(), 2u * kVolumes);
}

// --4d: the five volumes one after the other in one .vol, its NRRD header of four axes, the
// fourth a list; MetaImage is left out with a word, and a series of one volume is as ever.
TEST(FourDimensionalSeriesInOneFile, HasOneHeaderOfFourAxes) {
    test::TempDir dir;
    const std::vector<std::string> volumes = writeFourDimensional(dir / "in");
    fs::create_directory(dir / "out");
    const auto run =
        runProgram(kConvert, {"--mode", "volume", "--4d", "--header", "nrrd", "--header", "mhd",
                              (dir / "in").string(), (dir / "out" / "s").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Both warnings are expected, in this order: the one on repeated volumes still appears
    // although --4d puts them into one file.
    EXPECT_EQ(run.err, std::string(kWarning) +
                           "pelorin-convert: warning: no MetaImage header written: s.vol holds 5 "
                           "volumes one after the other (--4d), which only the NRRD header "
                           "describes\n");
    const auto outputs = test::writtenOutputs(dir / "out", "s");
    std::string all;
    for (const std::string& volume : volumes) {
        all += volume;
    }
    // The .vol, the .vif and the .nhdr; the .mhd asked for must be missing.
    EXPECT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs.at(".vol"), all);
    // The .vif has three axes only, so the volumes count as one stack of 4 x 5 = 20 slices.
    EXPECT_EQ(outputs.at(".vif"),
              "VIF 1.0 VE12.8\r\nstart_pt -0.5 -0.5 -0.5\r\nsize 3 2 20\r\npitch 0.5 0.5 "
              "2.5\r\ndata_type 3\r\n");
    // The fourth axis has size 5, the direction none and the kind list, as it is no direction in
    // space. The origin is that of each single volume.
    EXPECT_EQ(outputs.at(".nhdr"),
              "NRRD0004\ntype: int16\ndimension: 4\nspace: left-posterior-superior\nsizes: 2 3 4 "
              "5\nspace directions: (0.5,0,0) (0,0.5,0) (0,0,-2.5) none\nkinds: domain domain "
              "domain list\nendian: little\nencoding: raw\nspace origin: (-0.5,-0.75,0)\ndata "
              "file: s.vol\nrescale slope:=1\nrescale intercept:=0\n");

    // One volume: --4d changes nothing.
    test::TempDir single;
    sample::SeriesOptions options;
    options.positions = 4;
    options.rows = 3;
    options.columns = 2;
    sample::writeSeries(single / "in", options);
    fs::create_directory(single / "a");
    fs::create_directory(single / "b");
    for (const char* out : {"a", "b"}) {
        std::vector<std::string> arguments = {"--mode", "volume", "--header", "nrrd"};
        // Made a std::string because comparing two char pointers would compare addresses, not
        // text.
        if (std::string(out) == "b") {
            arguments.push_back("--4d");
        }
        arguments.insert(arguments.end(),
                         {(single / "in").string(), (single / out / "s").string()});
        EXPECT_EQ(runProgram(kConvert, arguments).status, 0);
    }
    // Compares names and bytes together, so --4d may neither add a file nor alter a header.
    EXPECT_EQ(test::writtenOutputs(single / "a", "s"), test::writtenOutputs(single / "b", "s"));
}

TEST(FourDimensionalOption, BelongsToModeVolume) {
    test::TempDir dir;
    for (const char* mode : {"raw", "filled", "runs"}) {
        // The input folder is never written, so the options have to be refused before it is looked
        // at. Status 2 marks wrong usage, unlike the 1 of a series that is refused.
        const auto run = runProgram(
            kConvert, {"--mode", mode, "--4d", (dir / "in").string(), (dir / "s").string()});
        EXPECT_EQ(run.status, 2) << mode;
        EXPECT_EQ(run.err,
                  "pelorin-convert: --4d belongs to --mode volume\nTry 'pelorin-convert "
                  "--help'.\n")
            << mode;
    }
}

}  // namespace
}  // namespace pelorin
