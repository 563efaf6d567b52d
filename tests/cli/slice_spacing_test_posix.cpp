// A series whose steps grow (a CT of 4 mm slices, then 7 mm ones) is missing no slice: each mode
// through the program, with what it says and what it writes.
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

// Instances 1 to 5 at z = 0, -4, ..., -16, then 6 to 8 at z = -23, -30, -37: one series.
std::vector<fs::path> writeGrowingSeries(const fs::path& folder) {
    // The step between slices follows the thickness, downwards, which gives the fine part its
    // positions from 0 to -16.
    sample::SeriesOptions fine;
    fine.positions = 5;
    fine.rows = 3;
    fine.columns = 2;
    fine.thickness = 4;
    fine.seriesUid = "2.25.4000";
    fine.studyUid = "2.25.4001";
    // Copied from the fine part so that both keep the same series and study UIDs; with UIDs of its
    // own the coarse part would be a second series and no step would grow.
    sample::SeriesOptions coarse = fine;
    coarse.positions = 3;
    coarse.thickness = 7;
    coarse.firstInstance = 6;
    // One coarse step below the last fine slice: -16 - 7 = -23, so the step into this slice is
    // already 7 mm.
    coarse.firstZ = -23;
    coarse.seed = 2;
    // The fine files come first and the coarse ones are appended, so files[k] holds instance k +
    // 1; the test relies on this when it names files[5].
    std::vector<fs::path> files = sample::writeSeries(folder, fine);
    for (const fs::path& file : sample::writeSeries(folder, coarse)) {
        files.push_back(file);
    }
    return files;  // in Instance Number order
}

struct SpacingCase {
    const char* name;
    std::vector<std::string> options;
    // Compared element by element, so they stand in the order in which writtenOutputs gives its
    // keys.
    std::vector<std::string> suffixes;  // what is written
    // Rows, columns, slices; when empty, the check is skipped.
    std::string vifSize;                // "size ..." of the (first) .vif
};

// GoogleTest finds this by its name and shows the case's name in a failure instead of the struct's
// bytes.
void PrintTo(const SpacingCase& c, std::ostream* out) {
    *out << c.name;
}

class GrowingSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(GrowingSpacing, IsSaidOnceCutsARunAndTakesNoFillBlock) {
    const SpacingCase& c = GetParam();
    test::TempDir dir;
    const std::vector<fs::path> files = writeGrowingSeries(dir / "in");
    const auto run = test::convertInToOut(dir.path(), c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole of stderr is compared, so a second warning or any other message fails the case.
    // files[5] is the slice at z = -23, the first one after a 7 mm step.
    EXPECT_EQ(run.err,
              "pelorin-convert: warning: the slice spacing varies from 4 to 7 mm, growing "
              "at: " +
                  files[5].filename().string() +
                  "; mode runs starts a new run at each such slice, and mode filled puts "
                  "no fill block before it\n");
    std::vector<std::string> written;
    for (const auto& [suffix, bytes] : test::writtenOutputs(dir / "out", "s")) {
        written.push_back(suffix);
    }
    EXPECT_EQ(written, c.suffixes);
    if (!c.vifSize.empty()) {
        const auto outputs = test::writtenOutputs(dir / "out", "s");
        // One volume has a plain .vif, runs have numbered ones. With neither present, at() throws
        // and the case fails.
        const std::string vif = outputs.count(".vif") ? outputs.at(".vif") : outputs.at("_1.vif");
        // The line end is part of the search, so that "size 3 2 8" does not match a longer number
        // such as 80.
        EXPECT_NE(vif.find(c.vifSize + "\r\n"), std::string::npos) << vif;
    }
    if (std::find(c.suffixes.begin(), c.suffixes.end(), "_2.nhdr") != c.suffixes.end()) {
        // The second run starts at its own first slice and steps 7 mm down.
        const std::string nhdr = test::writtenOutputs(dir / "out", "s").at("_2.nhdr");
        // The third axis is the run's own step, -30 - (-23) = -7, not the 4 mm of the first run.
        EXPECT_NE(nhdr.find("space directions: (0.5,0,0) (0,0.5,0) (0,0,-7)\n"), std::string::npos)
            << nhdr;
        EXPECT_NE(nhdr.find("space origin: (-0.5,-0.75,-23)\n"), std::string::npos) << nhdr;
    }
}

// The volume and filled cases hold all 5 + 3 = 8 slices in one file; the first run ends before the
// wider step and holds 5.
INSTANTIATE_TEST_SUITE_P(
    Modes, GrowingSpacing,
    ::testing::Values(SpacingCase{"Volume", {"--mode", "volume"}, {".vif", ".vol"}, "size 3 2 8"},
                      // No fill block: eight blocks, not nine or more.
                      SpacingCase{"Filled", {"--mode", "filled"}, {".vif", ".vol"}, "size 3 2 8"},
                      SpacingCase{"Runs",
                                  {"--mode", "runs", "--header", "nrrd"},
                                  {"_1.nhdr", "_1.vif", "_1.vol", "_2.nhdr", "_2.vif", "_2.vol"},
                                  "size 3 2 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run boundary need not mean a missing slice: the wider step gives two runs, yet no gap is
// counted and the filled depth stays 5 + 3 = 8.
TEST(GrowingSpacingInfo, ListsNoGapAndTwoRuns) {
    test::TempDir dir;
    writeGrowingSeries(dir / "in");
    const auto run = runProgram(kConvert, {"--info", (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("gaps: 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("runs: 2 (filled volume depth 8)\n"), std::string::npos) << run.out;
    // With --info the warning is looked for in stdout, among the report's lines, while a
    // conversion gives it on stderr.
    EXPECT_NE(run.out.find("warning: the slice spacing varies from 4 to 7 mm"), std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace pelorin
