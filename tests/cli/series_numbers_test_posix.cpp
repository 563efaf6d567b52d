// One Series Instance UID whose slices give two Series Numbers: --info lists both, and --series
// chooses the series by either.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::kConvert;
using test::runProgram;

// Writes six slices under one UID, three with Series Number 3 and three with 4, beside a second
// series, and expects either number to choose all six.
TEST(SeriesNumbersOfOneUid, AreListedAndEachChoosesTheSeries) {
    test::TempDir dir;
    sample::SeriesOptions first;
    first.positions = 3;
    first.rows = first.columns = 2;
    first.seriesUid = "2.25.7000";
    first.seriesNumber = 3;
    sample::SeriesOptions later = first;
    // Carries on where the first part ends: instances 4 to 6 from -3.75, one step of 1.25 below
    // the -2.5 of instance 3, so the two parts join without a gap.
    later.firstInstance = 4;
    later.firstZ = -3 * 1.25;
    later.seriesNumber = 4;
    later.seed = 2;
    // Has the instances and positions of the first part, so only its UID and Series Number set it
    // apart.
    sample::SeriesOptions other = first;
    other.seriesUid = "2.25.7001";
    other.seriesNumber = 9;
    other.seed = 3;
    for (const auto& options : {first, later, other}) {
        sample::writeSeries(dir / "in", options);
    }
    // Choosing a series does not shorten the list: the other one must still appear.
    const auto info = runProgram(kConvert, {"--info", "--series", "4", (dir / "in").string()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("  2.25.7000: numbers 3, 4, modality CT, 6 slices, 2 x 2\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("  2.25.7001: number 9, modality CT, 3 slices, 2 x 2\n"),
              std::string::npos)
        << info.out;
    for (const char* number : {"3", "4"}) {
        std::filesystem::create_directories(dir / "out");
        const auto run =
            runProgram(kConvert, {"--mode", "volume", "--series", number, (dir / "in").string(),
                                  (dir / "out" / "s").string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << number;
        // Six slices of 2 x 2 samples of 2 bytes, 48 bytes; the slices of one number alone would
        // give 24.
        EXPECT_EQ(std::filesystem::file_size(dir / "out" / "s.vol"), 6u * 2 * 2 * 2) << number;
    }
}

}  // namespace
}  // namespace pelorin
