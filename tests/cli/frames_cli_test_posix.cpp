// Files of several images (enhanced and classic multi-frame files, a Siemens mosaic) made by
// pydicom, converted in every mode and by the batch: each image is a block of its own, in the
// file's order, and the headers place the volume where pydicom's reading of the functional groups
// (or of the mosaic) puts its images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_lines.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;
using Point = std::array<double, 3>;
using test::headerLine;
using test::triples;

struct FramesCase {
    const char* name;
    const char* kind;  // of tests/cli/make_frames_fixture.py
    // Whether the images are one stack, each position once (else the volume's placement is not
    // looked at: several volumes of one series are not this program's to split here).
    bool isOneStack;
    // A DICOM tool of DCMTK and its options that rewrite the file (`TOOL OPTIONS IN OUT`), if any.
    std::vector<std::string> rewrite;
};

void PrintTo(const FramesCase& c, std::ostream* out) {
    *out << c.name;
}

const FramesCase kCases[] = {
    {"EnhancedSharedMacros", "enhanced-shared", true, {}},
    {"EnhancedPerFrameMacros", "enhanced-frames", true, {}},
    // Implicit VR, every sequence and item of defined length, as DCMTK writes it.
    {"EnhancedImplicitDefinedLengths", "enhanced-frames", true, {"dcmconv", "+ti", "-e"}},
    // JPEG Lossless: each frame a slice decoded from its own fragments.
    {"EnhancedJpegLossless", "enhanced-frames", true, {"dcmcjpeg"}},
    {"EnhancedRle", "enhanced-shared", true, {"dcmcrle"}},
    {"EnhancedMrTwoTemporalPositions", "enhanced-mr", false, {}},
    {"ClassicSpacingBetweenSlices", "classic-spacing", true, {}},
    {"NmSliceVector", "nm-slice-vector", true, {}},
    {"Mosaic6x6", "mosaic", true, {}},
};

// The fixture's file in `in`, and pydicom's blocks and positions.
struct Made {
    std::string blocks;
    std::vector<Point> positions;
};

Made makeFixture(const FramesCase& c, const fs::path& dir) {
    fs::create_directories(dir / "in");
    const auto run = runProgram(
        "/usr/bin/python3", {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_frames_fixture.py",
                             c.kind, (dir / "in").string(), (dir / "ref").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    if (!c.rewrite.empty()) {
        const std::string file = (dir / "in" / (std::string(c.kind) + ".dcm")).string();
        std::vector<std::string> arguments(c.rewrite.begin() + 1, c.rewrite.end());
        arguments.insert(arguments.end(), {file, file + ".new"});
        const auto converted = runProgram(c.rewrite.front(), arguments);
        EXPECT_EQ(converted.status, 0) << converted.err;
        fs::rename(file + ".new", file);
    }
    Made made;
    made.blocks = test::readFile(dir / "ref.raw");
    std::ifstream lines(dir / "ref.txt");
    for (Point p; lines >> p[0] >> p[1] >> p[2];) {
        made.positions.push_back(p);
    }
    return made;
}

void expectNear(const Point& seen, const Point& expected, const char* what) {
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(seen[i], expected[i], 1e-4) << what << " part " << i;
    }
}

// A volume of `made`'s blocks, its NRRD header placing it at the first image's position and
// stepping to the last's.
void expectVolume(const fs::path& vol, const fs::path& nhdr, const Made& made, bool isOneStack) {
    EXPECT_EQ(test::readFile(vol), made.blocks) << vol;
    if (!isOneStack) {
        return;
    }
    const std::string header = test::readFile(nhdr);
    const auto origin = triples(headerLine(header, "space origin"));
    const auto directions = triples(headerLine(header, "space directions"));
    ASSERT_EQ(origin.size(), 1u) << header;
    ASSERT_EQ(directions.size(), 3u) << header;
    expectNear(origin[0], made.positions.front(), "origin");
    const double steps = static_cast<double>(made.positions.size() - 1);
    Point step{};
    for (std::size_t i = 0; i < 3; ++i) {
        step[i] = (made.positions.back()[i] - made.positions.front()[i]) / steps;
    }
    expectNear(directions[2], step, "slice direction");
}

class FramesThroughEveryMode : public ::testing::TestWithParam<FramesCase> {};

TEST_P(FramesThroughEveryMode, AreBlocksOfTheirOwnPlacedAsTheirGroupsSay) {
    const FramesCase& c = GetParam();
    if (!c.rewrite.empty() &&
        std::system(("command -v " + c.rewrite.front() + " >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "DCMTK's " << c.rewrite.front()
                     << " is not installed (scripts/install-deps adds it)";
    }
    test::TempDir dir;
    const Made made = makeFixture(c, dir.path());
    ASSERT_FALSE(made.positions.empty());
    const std::size_t images = made.positions.size();
    const std::size_t blockBytes = made.blocks.size() / images;

    for (const char* mode : {"raw", "volume", "filled", "runs"}) {
        SCOPED_TRACE(mode);
        const fs::path out = dir / mode;
        fs::create_directories(out);
        const auto run = runProgram(kConvert, {"--quiet", "--mode", mode, "--header", "nrrd",
                                               (dir / "in").string(), (out / "scan").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        if (std::string(mode) == "raw") {
            for (std::size_t k = 0; k < images; ++k) {
                char name[32];
                std::snprintf(name, sizeof name, "scan%04zu.raw", k + 1);
                EXPECT_EQ(test::readFile(out / name),
                          made.blocks.substr(k * blockBytes, blockBytes))
                    << name;
            }
            continue;
        }
        if (!c.isOneStack) {
            // Two temporal positions of the same positions: two volumes, each of half the
            // images, which together hold every image's block once.
            const std::string run = std::string(mode) == "runs" ? "_1" : "";
            std::multiset<std::string> blocks;
            for (const char* volume : {"scan_1", "scan_2"}) {
                const std::string bytes = test::readFile(out / (volume + run + ".vol"));
                EXPECT_EQ(bytes.size(), made.blocks.size() / 2) << volume;
                for (std::size_t at = 0; at + blockBytes <= bytes.size(); at += blockBytes) {
                    blocks.insert(bytes.substr(at, blockBytes));
                }
            }
            std::multiset<std::string> expected;
            for (std::size_t k = 0; k < images; ++k) {
                expected.insert(made.blocks.substr(k * blockBytes, blockBytes));
            }
            EXPECT_EQ(blocks, expected);
            continue;
        }
        const std::string base = std::string(mode) == "runs" ? "scan_1" : "scan";
        expectVolume(out / (base + ".vol"), out / (base + ".nhdr"), made, c.isOneStack);
        // One block per image: the descriptor's size ends with their count.
        std::istringstream vif(test::readFile(out / (base + ".vif")));
        std::string key;
        std::size_t rows = 0;
        std::size_t columns = 0;
        std::size_t depth = 0;
        while (vif >> key && key != "size") {
        }
        vif >> rows >> columns >> depth;
        EXPECT_EQ(depth, images);
    }

    // The batch, walking and from an index, makes the same slices of the file.
    const auto batch =
        runProgram(kConvert, {"--quiet", "--batch", "--mode", "volume", "--header", "nrrd",
                              (dir / "in").string(), (dir / "batch").string()});
    ASSERT_EQ(batch.status, 0) << batch.err;
    const auto index = runProgram(
        kConvert, {"--quiet", "--index", (dir / "tree.index").string(), (dir / "in").string()});
    ASSERT_EQ(index.status, 0) << index.err;
    const auto indexed =
        runProgram(kConvert, {"--quiet", "--batch", "--index", (dir / "tree.index").string(),
                              "--mode", "volume", "--header", "nrrd", (dir / "in").string(),
                              (dir / "indexed").string()});
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    for (const char* folder : {"batch", "indexed"}) {
        std::vector<fs::path> volumes;
        for (const auto& entry : fs::recursive_directory_iterator(dir / folder)) {
            if (entry.path().extension() == ".vol") {
                volumes.push_back(entry.path());
            }
        }
        ASSERT_EQ(volumes.size(), c.isOneStack ? 1u : 2u) << folder;
        if (!c.isOneStack) {
            continue;  // two volumes, as the single-folder command writes them
        }
        fs::path nhdr = volumes[0];
        expectVolume(volumes[0], nhdr.replace_extension(".nhdr"), made, c.isOneStack);
    }
}

// A mosaic's tiles lie where dcm2niix, an independent converter, puts them (within 0.01 mm), and
// hold its samples: pydicom's mosaic of 6 x 6 tiles, and a real Siemens mosaic of nibabel's test
// files (7 x 7 tiles of 36 in 256 x 256, no whole multiple, so only its positions are compared).
TEST(MosaicTiles, LieWhereDcm2niixPutsThem) {
    if (std::system("command -v dcm2niix >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "dcm2niix is not installed (scripts/install-deps adds it)";
    }
    test::TempDir dir;
    makeFixture({"Mosaic6x6", "mosaic", true, {}}, dir / "made");
    const fs::path real = "/usr/lib/python3/dist-packages/nibabel/tests/data/0.dcm";
    ASSERT_TRUE(fs::exists(real)) << "scripts/install-deps installs python3-nibabel";
    fs::create_directories(dir / "real" / "in");
    fs::copy_file(real, dir / "real" / "in" / "0.dcm");
    for (const auto& [folder, compared] : {std::pair{"made", ""}, {"real", "positions"}}) {
        SCOPED_TRACE(folder);
        const fs::path at = dir / folder;
        const auto run = runProgram(kConvert, {"--quiet", "--mode", "volume", "--header", "nrrd",
                                               (at / "in").string(), (at / "scan").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        fs::create_directories(at / "nifti");
        const auto theirs = runProgram(
            "dcm2niix", {"-f", "mosaic", "-o", (at / "nifti").string(), (at / "in").string()});
        ASSERT_EQ(theirs.status, 0) << theirs.out << theirs.err;
        std::vector<std::string> arguments = {
            std::string(PELORIN_SOURCE_DIR) + "/tests/cli/dcm2niix_compare.py",
            (at / "scan.nhdr").string(), (at / "nifti" / "mosaic.nii").string(), "0.01"};
        if (*compared != '\0') {
            arguments.push_back(compared);
        }
        const auto compare = runProgram("/usr/bin/python3", arguments);
        EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FramesThroughEveryMode, ::testing::ValuesIn(kCases),
                         test::NamedAfterCase());

}  // namespace
}  // namespace pelorin
