// A slice file read again after its header was, in a batch: the walk's record or the index's
// line is what the file must still be. A file rewritten since, of its old size but written at
// another time, is not read as the slice, and the failure says who described it and what to do.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_source.h"
#include "cli/failure_message.h"
#include "output/output_failure.h"
#include "output/slice_block_reader.h"
#include "sample/sample_series.h"
#include "series/index_file.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_catalogue.h"

namespace pelorin::cli {
namespace {

namespace fs = std::filesystem;

struct ClaimCase {
    const char* name;
    SliceClaim claim;
    std::string (*message)(const fs::path& file);
};

const ClaimCase kClaims[] = {
    {"Walk", SliceClaim::kWalk,
     [](const fs::path& file) {
         return "pelorin-convert: changed since the tree was walked: " + file.string() +
                "; run the batch again";
     }},
    {"Index", SliceClaim::kIndex,
     [](const fs::path& file) {
         return "pelorin-convert: changed since the index was written: " + file.string() +
                "; index the tree again";
     }},
};

void PrintTo(const ClaimCase& c, std::ostream* out) {
    *out << c.name;
}

class SliceClaims : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(SliceClaims, AFileRewrittenSinceIsNotReadAsTheSlice) {
    const ClaimCase& c = GetParam();
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 3;
    options.rows = 4;
    options.columns = 4;
    options.shuffledNames = false;  // the walk meets them in their order
    const std::vector<fs::path> files = sample::writeSeries(dir / "tree", options);
    BatchSource walked = walkBatchSource(dir / "tree", {});
    const fs::path index = dir / "index";
    test::writeIndex(index, walked.catalogue, {});
    const BatchSource source = c.claim == SliceClaim::kIndex
                                   ? readBatchSource(dir / "tree", index, {})
                                   : std::move(walked);
    ASSERT_EQ(source.catalogue.series().size(), 1u);
    const DicomSeries series = test::cataloguedSeries(source.catalogue, 0);
    ASSERT_EQ(series.slices.size(), files.size());

    // Its bytes as they were, its last write a second later: of the old size, yet not the file
    // that was described.
    const SliceFields& changed = *series.slices[1];
    const SliceFields& unchanged = *series.slices[0];
    const fs::path changedFile = changed.filePath();
    const fs::file_time_type written = fs::last_write_time(changedFile);
    test::writeFile(changedFile, test::readFile(changedFile));
    fs::last_write_time(changedFile, written + std::chrono::seconds(1));

    const std::uint64_t block = unchanged.sliceBytes();
    std::string bytes(block, '\0');
    readSliceBlockPart(unchanged, block, 0, bytes.data(), bytes.size());
    EXPECT_EQ(bytes, sample::pixelBytes(options, sample::seriesSlices(options)[0]));
    try {
        readSliceBlockPart(changed, block, 0, bytes.data(), bytes.size());
        ADD_FAILURE() << "the changed file was read";
    } catch (const SliceChangedError& error) {
        EXPECT_EQ(error.file(), changedFile);
        EXPECT_EQ(error.claim(), c.claim);
        const ConversionFailure failure{
            FailureKind::SliceChanged, error.file(), {}, {}, error.claim()};
        EXPECT_EQ(failureMessage(failure, (dir / "tree").native()), c.message(changedFile));
    }
}

INSTANTIATE_TEST_SUITE_P(Claims, SliceClaims, ::testing::ValuesIn(kClaims),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin::cli
