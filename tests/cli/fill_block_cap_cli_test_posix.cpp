// Mode filled and a gap too large to fill, through pelorin-convert: a series whose gaps would
// take more fill blocks than 16 per slice or 2^20 in all is refused, naming the gap, with or
// without --as-stored, before anything is written; mode runs and --info take such a series as it
// is.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// Slices of one sample of one byte, a block of one byte each, 1 apart along the normal.
sample::SeriesOptions byteSlices() {
    sample::SeriesOptions options;
    // One sample of one byte makes a slice's block one byte long, so a volume's file size in these
    // tests is simply its slices plus its fill blocks.
    options.rows = 1;
    options.columns = 1;
    options.bitsAllocated = 8;
    options.bitsStored = 8;
    options.pixelRepresentation = 0;
    options.thickness = 1.0;
    options.zStep = 1.0;
    // The expected messages name files by their place in the series, so the names have to follow
    // the order in which the slices are written.
    options.shuffledNames = false;
    return options;
}

// One slice file per position along the normal, in Instance Number order: IM00001.dcm, ...
void writeSlicesAt(const fs::path& in, const std::vector<double>& z) {
    fs::create_directories(in);
    const sample::SeriesOptions options = byteSlices();
    for (std::uint32_t k = 0; k < z.size(); ++k) {
        // The Instance Number counts from 1 and the last value from 0; the slice that the 2^20
        // test writes over its last one keeps to the same pattern.
        sample::writeSlice(in, options, {static_cast<std::int32_t>(k + 1), z[k], k});
    }
}

// `slices` positions 1 apart, with room for `fill` positions before the last.
std::vector<double> oneGap(std::uint32_t slices, std::uint64_t fill) {
    // `slices` must be at least 2: with fewer the loop adds nothing and z.back() would read an
    // empty vector. oneGap(4, 64) gives 0, -1, -2 and -67: the last step is 65 long and so has 64
    // free positions inside it.
    std::vector<double> z;
    for (std::uint32_t k = 0; k + 1 < slices; ++k) {
        z.push_back(-static_cast<double>(k));
    }
    z.push_back(z.back() - static_cast<double>(fill + 1));
    return z;
}

// Maps each file name to its size. The folder must exist, since directory_iterator throws
// otherwise; the tests create it before the program runs.
std::map<std::string, std::uintmax_t> writtenIn(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = fs::file_size(entry.path());
    }
    return files;
}

// The opening that every refusal shares, and below it the closing advice. Both stand before
// kFillCases because objects of one file are initialised in order of definition and the cases
// build their text from them.
const std::string kRefused = "pelorin-convert: not converted: ";
const std::string kOtherModes =
    "; convert it with --mode volume or --mode runs, which take no fill blocks\n";

struct FillCase {
    const char* name;
    std::vector<double> z;
    std::vector<std::string> options;  // besides --mode filled
    std::string err;                   // all of standard error
    // The value also picks the expected exit status: 0 asks for status 1 and an empty output
    // folder, any other size for status 0.
    std::uintmax_t volumeBytes;        // of scan.vol; 0: nothing written
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

// The limit is 16 times the slices: 4 slices allow 64 blocks, so 65 are refused. In the two-gap
// case -7 to -108 takes 100 blocks and -108 to -170 takes 61; each is under the 160 that 10 slices
// allow, but their sum of 161 is not. A position of -1e12 leaves room for about 10^12 blocks, yet
// the message gives 4294967295, or 2^32 - 1, as the count stops there.
const FillCase kFillCases[] = {
    {"16 fill blocks per slice", oneGap(4, 64), {}, "", 4 + 64},
    {"one fill block more",
     oneGap(4, 65),
     {},
     kRefused +
         "the gap between IM00003.dcm and IM00004.dcm would take 65 fill blocks, more than 16 "
         "times the 4 slices" +
         kOtherModes,
     0},
    {"one fill block more, as stored",
     oneGap(4, 65),
     {"--as-stored"},
     kRefused +
         "the gap between IM00003.dcm and IM00004.dcm would take 65 fill blocks, more than 16 "
         "times the 4 slices" +
         kOtherModes,
     0},
    {"two gaps that only together take too many",
     {0, -1, -2, -3, -4, -5, -6, -7, -108, -170},
     {},
     kRefused +
         "the 2 gaps would take 161 fill blocks, more than 16 times the 10 slices, 100 of them "
         "between IM00008.dcm and IM00009.dcm" +
         kOtherModes,
     0},
    {"one hostile position",
     {0, -1, -2, -3, -1e12},
     {},
     kRefused +
         "the gap between IM00004.dcm and IM00005.dcm would take 4294967295 fill blocks, more "
         "than 16 times the 5 slices" +
         kOtherModes,
     0},
    {"one hostile position, as stored",
     {0, -1, -2, -3, -1e12},
     {"--as-stored"},
     kRefused +
         "the gap between IM00004.dcm and IM00005.dcm would take 4294967295 fill blocks, more "
         "than 16 times the 5 slices" +
         kOtherModes,
     0},
};

class FillBlockCap : public testing::TestWithParam<FillCase> {};

TEST_P(FillBlockCap, RefusesTheSeriesBeforeWriting) {
    const FillCase& c = GetParam();
    test::TempDir dir;
    writeSlicesAt(dir / "in", c.z);
    // Made beforehand so that it can be listed even after a run that writes nothing.
    fs::create_directory(dir / "out");
    std::vector<std::string> arguments = {"--mode", "filled"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {(dir / "in").string(), (dir / "out" / "scan").string()});
    const auto run = runProgram(kConvert, arguments);

    EXPECT_EQ(run.status, c.volumeBytes == 0 ? 1 : 0) << run.err;
    // Compared whole, so an accepted series must also convert without a single warning.
    EXPECT_EQ(run.err, c.err);
    const auto written = writtenIn(dir / "out");
    if (c.volumeBytes == 0) {
        EXPECT_TRUE(written.empty());
    } else {
        EXPECT_EQ(written.at("scan.vol"), c.volumeBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, FillBlockCap, testing::ValuesIn(kFillCases), test::NamedAfterCase());

// 2^20 fill blocks and no more, where 16 per slice would allow more: 65537 slices.
TEST(FillBlockCapOfAll, IsTwoToTheTwentieth) {
    constexpr std::uint64_t kMost = std::uint64_t{1} << 20;
    test::TempDir dir;
    const fs::path in = dir / "in";
    // 65537 is the smallest count for which 16 per slice, here 1048592, exceeds 2^20 = 1048576, so
    // only the overall limit can decide this test.
    std::vector<double> z = oneGap(65537, kMost);
    writeSlicesAt(in, z);
    fs::create_directory(dir / "out");
    const std::vector<std::string> arguments = {"--quiet", "--mode", "filled", in.string(),
                                                (dir / "out" / "scan").string()};

    const auto filled = runProgram(kConvert, arguments);
    EXPECT_EQ(filled.status, 0) << filled.err;
    EXPECT_EQ(fs::file_size(dir / "out" / "scan.vol"), 65537 + kMost);

    // The first run's volume has to go, or the check for an empty folder at the end would say
    // nothing about the refused run.
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    // Replaces the last slice with one a step further away, which widens the gap from 1048576 to
    // 1048577 blocks, one over the limit.
    sample::writeSlice(in, byteSlices(), {65537, z.back() - 1, 65536});
    const auto refused = runProgram(kConvert, arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, kRefused +
                               "the gap between IM65536.dcm and IM65537.dcm would take 1048577 "
                               "fill blocks, more than the 1048576 a filled volume may hold" +
                               kOtherModes);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// The hostile position elsewhere: mode runs writes its two runs, --info tells the gap, a batch
// in mode filled refuses the series and converts the rest.
TEST(FillBlockCapOfOnePosition, LeavesRunsInfoAndTheBatchAlone) {
    test::TempDir dir;
    const fs::path tree = dir / "tree";
    writeSlicesAt(tree / "hostile", {0, -1, -2, -3, -1e12});
    auto other = byteSlices();
    other.positions = 3;
    other.seed = 7;
    sample::writeSeries(tree / "other", other);

    const auto runs = runProgram(
        kConvert, {"--mode", "runs", (tree / "hostile").string(), (dir / "runs").string()});
    EXPECT_EQ(runs.status, 0) << runs.err;
    // The four slices 1 apart form the first run and the far one a run of its own, at one byte a
    // slice.
    EXPECT_EQ(fs::file_size(dir / "runs_1.vol"), 4u);
    EXPECT_EQ(fs::file_size(dir / "runs_2.vol"), 1u);

    const auto info = runProgram(kConvert, {"--info", (tree / "hostile").string()});
    EXPECT_EQ(info.status, 0) << info.err;
    // The 5 slices and 4294967295 fill blocks add up to 4294967300, which no longer fits in 32
    // bits.
    EXPECT_NE(info.out.find("runs: 2 (filled volume depth 4294967300)\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("warning: the gap between IM00004.dcm and IM00005.dcm would take "
                            "4294967295 fill blocks, more than 16 times the 5 slices; a "
                            "conversion in mode filled refuses this, even with --as-stored\n"),
              std::string::npos)
        << info.out;

    const auto batch = runProgram(
        kConvert, {"--batch", "--mode", "filled", tree.string(), (dir / "out").string()});
    EXPECT_NE(batch.err.find(kRefused), std::string::npos) << batch.err;
    // Looked for apart from the opening words, so the test leaves open what a batch puts between
    // them.
    EXPECT_NE(batch.err.find(": the gap between IM00004.dcm and IM00005.dcm would take "
                             "4294967295 fill blocks"),
              std::string::npos)
        << batch.err;
    std::vector<std::uintmax_t> volumes;
    // The batch names its own folders and files, so volumes are found by extension at any depth.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
        if (entry.path().extension() == ".vol") {
            volumes.push_back(entry.file_size());
        }
    }
    // Exactly one volume, of the other series' three one-byte slices; a partly written volume of
    // the refused series would show up as a second entry.
    EXPECT_EQ(volumes, std::vector<std::uintmax_t>{3}) << batch.err;
}

}  // namespace
}  // namespace pelorin
