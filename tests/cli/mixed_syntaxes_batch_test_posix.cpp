// A series whose slices are stored in several transfer syntaxes, converted by --batch from a
// walk and from an index file: each slice is read by its own syntax, so the volume holds the
// bytes that the single-folder command and the uncompressed original convert into, and what the
// batch says of the series names each syntax as the single-folder command does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::hasProgram;
using test::kConvert;
using test::runProgram;

const std::string kFixture = std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_dicom_fixture.py";

// The programs that store one slice file anew: each is run as `PROGRAM OPTIONS IN OUT`, or, with
// a syntax to relabel the result with, as lossless JPEG relabelled (a syntax no decoder reads).
struct Storing {
    std::vector<std::string> tool;
    std::string relabel = {};
};

const Storing kJpegLs{{"dcmcjpls"}};
const Storing kRle{{"dcmcrle"}};
const Storing kBigEndian{{"dcmconv", "+tb"}};
const Storing kDeflated{{"dcmconv", "+td"}};
const Storing kMpeg2{{"dcmcjpeg", "+e1"}, "1.2.840.10008.1.2.4.100"};
const Storing kHevc{{"dcmcjpeg", "+e1"}, "1.2.840.10008.1.2.4.107"};

struct MixedCase {
    const char* name;
    // How the files are stored, by their place in name order (from 0); none: as written, in
    // Explicit VR Little Endian.
    std::function<const Storing*(std::size_t place)> storingOf;
    // Where the series cannot be converted: the transfer syntaxes its refusal names.
    std::string refusedSyntaxes = {};
};

void PrintTo(const MixedCase& c, std::ostream* out) {
    *out << c.name;
}

// Every second file from the second on, the first staying uncompressed as the series' first.
std::function<const Storing*(std::size_t)> everySecond(const Storing& storing) {
    return [&storing](std::size_t place) { return place % 2 == 1 ? &storing : nullptr; };
}

void store(const fs::path& file, const Storing& storing) {
    const fs::path stored = file.string() + ".stored";
    std::vector<std::string> arguments(storing.tool.begin() + 1, storing.tool.end());
    arguments.insert(arguments.end(), {file.string(), stored.string()});
    const auto run = runProgram(storing.tool.front(), arguments);
    ASSERT_EQ(run.status, 0) << storing.tool.front() << " " << file << ": " << run.err;
    fs::rename(stored, file);
    if (!storing.relabel.empty()) {
        const auto relabelled =
            runProgram("/usr/bin/python3", {kFixture, "relabel", file.string(), storing.relabel});
        ASSERT_EQ(relabelled.status, 0) << relabelled.err;
    }
}

// The one file of `folder` (searched below it) whose name ends in `suffix`.
fs::path onlyFileEndingIn(const fs::path& folder, const std::string& suffix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().string().ends_with(suffix)) {
            found.push_back(entry.path());
        }
    }
    EXPECT_EQ(found.size(), 1u) << folder << " " << suffix;
    return found.empty() ? fs::path() : found.front();
}

class MixedSyntaxes : public testing::TestWithParam<MixedCase> {};

TEST_P(MixedSyntaxes, ABatchReadsAndNamesEachSlicesOwnFromAWalkAndFromAnIndex) {
    const MixedCase& c = GetParam();
    for (const char* program : {"dcmcjpls", "dcmcrle", "dcmconv", "dcmcjpeg"}) {
        if (!hasProgram(program)) {
            GTEST_SKIP() << "DCMTK's " << program << " is needed";
        }
    }
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 6;
    options.rows = 12;
    options.columns = 10;
    options.shuffledNames = false;
    options.seriesUid = "2.25.7301";
    std::vector<fs::path> files = sample::writeSeries(dir / "tree" / "series", options);
    std::sort(files.begin(), files.end());
    fs::create_directories(dir / "original");
    for (std::size_t place = 0; place < files.size(); ++place) {
        fs::copy_file(files[place], dir / "original" / files[place].filename());
        if (const Storing* storing = c.storingOf(place)) {
            store(files[place], *storing);
        }
    }
    fs::create_directories(dir / "single");
    const auto single =
        runProgram(kConvert, {"--mode", "volume", (dir / "tree" / "series").string(),
                              (dir / "single" / "scan").string()});
    ASSERT_EQ(
        runProgram(kConvert, {"--index", (dir / "index").string(), (dir / "tree").string()}).status,
        0);
    const std::vector<std::vector<std::string>> batches = {
        {"--batch", "--mode", "volume", (dir / "tree").string(), (dir / "walked").string()},
        {"--batch", "--mode", "volume", "--index", (dir / "index").string(),
         (dir / "tree").string(), (dir / "indexed").string()}};
    for (const auto& arguments : batches) {
        SCOPED_TRACE(arguments.back());
        const auto batch = runProgram(kConvert, arguments);
        const std::string manifest =
            test::readFile(fs::path(arguments.back()) / "pelorin-manifest.jsonl");
        if (!c.refusedSyntaxes.empty()) {
            // Refused with the words of the single-folder command, each syntax named.
            const std::string named = "(transfer syntax " + c.refusedSyntaxes + ")";
            EXPECT_EQ(single.status, 1) << single.err;
            EXPECT_NE(single.err.find(named), std::string::npos) << single.err;
            EXPECT_EQ(batch.status, 3) << batch.err;
            EXPECT_NE(batch.err.find(named), std::string::npos) << batch.err;
            EXPECT_NE(manifest.find("\"status\":\"skipped\",\"reason\":\"5 slices hold compressed"),
                      std::string::npos)
                << manifest;
            EXPECT_NE(manifest.find(named), std::string::npos) << manifest;
            EXPECT_EQ(manifest.find("1.2.840.10008.1.2.1,"), std::string::npos) << manifest;
            continue;
        }
        ASSERT_EQ(single.status, 0) << single.err;
        EXPECT_EQ(batch.status, 0) << batch.err;
        EXPECT_NE(manifest.find("\"status\":\"converted\",\"reason\":\"\",\"warnings\":[]"),
                  std::string::npos)
            << manifest;
        const std::string volume = test::readFile(onlyFileEndingIn(arguments.back(), ".vol"));
        EXPECT_EQ(volume, test::readFile(dir / "single" / "scan.vol"));
        EXPECT_EQ(test::readFile(onlyFileEndingIn(arguments.back(), ".vif")),
                  test::readFile(dir / "single" / "scan.vif"));
    }
    if (c.refusedSyntaxes.empty()) {
        fs::create_directories(dir / "plain");
        ASSERT_EQ(runProgram(kConvert, {"--mode", "volume", (dir / "original").string(),
                                        (dir / "plain" / "scan").string()})
                      .status,
                  0);
        EXPECT_EQ(test::readFile(dir / "single" / "scan.vol"),
                  test::readFile(dir / "plain" / "scan.vol"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, MixedSyntaxes,
    testing::Values(MixedCase{"JpegLsAfterUncompressed", everySecond(kJpegLs)},
                    MixedCase{"RleAfterUncompressed", everySecond(kRle)},
                    MixedCase{"BigEndianAfterUncompressed", everySecond(kBigEndian)},
                    MixedCase{"DeflatedAfterUncompressed", everySecond(kDeflated)},
                    // The series' first slice compressed: the others are not of its syntax either.
                    MixedCase{"RleFirstThenJpegLsAndUncompressed",
                              [](std::size_t place) -> const Storing* {
                                  return place % 3 == 0   ? &kRle
                                         : place % 3 == 1 ? &kJpegLs
                                                          : nullptr;
                              }},
                    MixedCase{
                        "TwoUndecodedAfterUncompressed",
                        [](std::size_t place) -> const Storing* {
                            return place == 0 ? nullptr : place % 2 == 1 ? &kMpeg2 : &kHevc;
                        },
                        "1.2.840.10008.1.2.4.100, MPEG2 Main Profile; 1.2.840.10008.1.2.4.107, "
                        "HEVC/H.265 Main Profile"}),
    [](const testing::TestParamInfo<MixedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
