// The images of a pydicom file of several become slices with what the hosts after the reader
// need of each: its position and pixel bytes, and the Frame Content that tells repeated volumes
// apart, alike from a folder's load and from a batch's records.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "series/series_catalogue.h"
#include "series/series_loading.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_catalogue.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// What the fixture script says the slices must be: the bytes of the images end to end, and one
// position per image in the same order. The size of one image is not stored; it is the length of
// blocks divided by the number of positions.
struct Reference {
    std::string blocks;
    std::vector<std::array<double, 3>> positions;
};

// Runs the script that writes the input into dir/in and what to expect of it into dir/ref.raw and
// dir/ref.txt. A failed run is recorded with the script's error output, but the function still
// goes on to read both files.
Reference makeFixture(const std::string& kind, const fs::path& dir) {
    fs::create_directories(dir / "in");
    const auto run = test::runProgram(
        "/usr/bin/python3", {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_frames_fixture.py",
                             kind, (dir / "in").string(), (dir / "ref").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    Reference reference;
    reference.blocks = test::readFile(dir / "ref.raw");
    std::ifstream lines(dir / "ref.txt");
    for (std::array<double, 3> p{}; lines >> p[0] >> p[1] >> p[2];) {
        reference.positions.push_back(p);
    }
    return reference;
}

// Each slice is the image of its place: its bytes, position and frame number; `check` looks at
// the rest of what its file says of it.
template <class Check>
void expectImages(const DicomSeries& series, const Reference& reference, const Check& check) {
    // Has to stop here when the numbers differ, because the loop indexes positions by k. The
    // assertion leaves this function alone; the calling test goes on with its next series.
    ASSERT_EQ(series.slices.size(), reference.positions.size());
    const std::size_t blockBytes = reference.blocks.size() / reference.positions.size();
    for (std::size_t k = 0; k < series.slices.size(); ++k) {
        SCOPED_TRACE(k);
        const SliceFields& slice = *series.slices[k];
        // Frame numbers count from 1 and k from 0, so the slices must already be in the
        // reference's order; bothWays calls orderSeries on both series for this.
        EXPECT_EQ(slice.frame().frameNumber, k + 1);
        EXPECT_EQ(slice.sliceBytes(), blockBytes);
        EXPECT_EQ(slice.storedPixelBytes(), blockBytes);
        std::string bytes(blockBytes, '\0');
        EXPECT_EQ(slice.readPixelData(bytes.data(), blockBytes), blockBytes);
        EXPECT_EQ(bytes, reference.blocks.substr(k * blockBytes, blockBytes));
        EXPECT_TRUE(slice.isPresent(presence::kImagePosition));
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(slice.imagePosition[i], reference.positions[k][i], 1e-9);
        }
        check(slice, k);
    }
}

// A folder's load and a batch's catalogue of the same folder.
std::vector<DicomSeries> bothWays(const fs::path& in) {
    std::vector<DicomSeries> ways(1);
    // Takes the first entry of the folder alone, so the folder must not be empty, and that one
    // file has to give all the slices.
    ways[0].filePaths = {in / std::filesystem::directory_iterator(in)->path().filename()};
    loadSeries(ways[0]);
    orderSeries(ways[0]);
    const SeriesCatalogue catalogue = test::catalogueTree(in);
    EXPECT_EQ(catalogue.series().size(), 1u);
    // The catalogue's records hold paths relative to its root, so the root is needed to find the
    // file again when pixels are read.
    ways.push_back(dicomSeriesOf(catalogue.series()[0], catalogue.root()));
    orderSeries(ways.back());
    return ways;
}

TEST(FrameSlices, OfAnEnhancedMrKeepTheirFrameContent) {
    test::TempDir dir;
    const Reference reference = makeFixture("enhanced-mr", dir.path());
    for (const DicomSeries& series : bothWays(dir / "in")) {
        expectImages(series, reference, [](const SliceFields& slice, std::size_t k) {
            const FrameContent& content = slice.frame();
            // Three images make one volume: k = 4 is temporal position 4 / 3 + 1 = 2 and stack
            // position 4 % 3 + 1 = 2, so its index values are 1, 2, 2. The fourth place of the
            // array lies beyond the count of 3 and stays 0.
            const auto temporal = static_cast<std::uint32_t>(k / 3 + 1);
            const auto inStack = static_cast<std::uint32_t>(k % 3 + 1);
            EXPECT_EQ(content.present, FrameContent::kStackId | FrameContent::kInStackPosition |
                                           FrameContent::kTemporalPositionIndex);
            EXPECT_EQ(content.stackId, 1u);
            EXPECT_EQ(content.temporalPositionIndex, temporal);
            EXPECT_EQ(content.inStackPosition, inStack);
            EXPECT_EQ(content.dimensionIndexCount, 3);
            EXPECT_EQ(content.dimensionIndexValues,
                      (std::array<std::uint32_t, 4>{1, temporal, inStack, 0}));
            EXPECT_EQ(slice.pixelSpacing, (std::array<double, 2>{1.25, 1.25}));
            EXPECT_EQ(slice.sliceThickness, 3.0);
        });
    }
}

TEST(FrameSlices, OfAnEnhancedCtTakeTheirOwnRescaleAndTheSharedMeasures) {
    test::TempDir dir;
    const Reference reference = makeFixture("enhanced-shared", dir.path());
    for (const DicomSeries& series : bothWays(dir / "in")) {
        expectImages(series, reference, [](const SliceFields& slice, std::size_t k) {
            // The intercept differs per image, -1024 for the first and -1022 for the third, so one
            // rescale taken for the whole file would fail from the second image on.
            EXPECT_EQ(slice.rescaleIntercept, -1024.0 + static_cast<double>(k));
            EXPECT_EQ(slice.rescaleSlope, 1.0);
            EXPECT_EQ(slice.pixelSpacing, (std::array<double, 2>{0.7, 0.9}));
            EXPECT_EQ(slice.sliceThickness, 1.5);
            EXPECT_EQ(slice.imageOrientation,
                      (std::array<double, 6>{0.8, 0.6, 0.0, 0.0, 0.0, -1.0}));
            EXPECT_TRUE(slice.isPresent(presence::kImageOrientation));
        });
    }
}

TEST(FrameSlices, OfAMosaicAreItsTilesReadRowByRow) {
    test::TempDir dir;
    const Reference reference = makeFixture("mosaic", dir.path());
    for (const DicomSeries& series : bothWays(dir / "in")) {
        const std::size_t blockBytes = reference.blocks.size() / reference.positions.size();
        expectImages(series, reference, [&](const SliceFields& slice, std::size_t k) {
            EXPECT_EQ(slice.rows, 12);
            EXPECT_EQ(slice.columns, 10);
            // A part that begins and ends inside rows, as a writer's chunk may.
            std::string part(47, '\0');
            // Asks for bytes 13 to 59 of the tile. The offset counts within the slice's own bytes,
            // not within the file, and so matches k * blockBytes + 13 in the reference.
            EXPECT_EQ(slice.readPixelData(part.data(), part.size(), 13), part.size());
            EXPECT_EQ(part, reference.blocks.substr(k * blockBytes + 13, part.size()));
        });
    }
}

}  // namespace
}  // namespace pelorin
