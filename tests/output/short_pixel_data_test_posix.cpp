// A slice whose Pixel Data value is shorter than a block, with more elements after it in its
// file: its block is its own pixels and then zero bytes, never the bytes that follow the value,
// in every mode and on both copy paths, and the filled volume's fill value ignores them too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "job/conversion_job.h"
#include "output/slice_copier.h"
#include "sample/sample_series.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using sample::SeriesOptions;
namespace fs = std::filesystem;

// 0x8000 as a signed 16-bit sample is far below every sample of the series: read as samples,
// these bytes would also become the filled volume's fill value.
const std::string kLowBytes = std::string(24, '\0') + std::string(24, '\x80');

struct Trailer {
    const char* name;
    std::string bytes;
};

const Trailer kTrailers[] = {
    {"Padding", test::DicomBuilder().explicitElement(0xFFFC, 0xFFFC, "OB", kLowBytes).bytes()},
    {"PrivateElement", test::DicomBuilder()
                           .explicitElement(0x0009, 0x0010, "LO", "PELORIN ")
                           .explicitElement(0x0009, 0x1000, "OB", kLowBytes)
                           .bytes()},
    {"Both", test::DicomBuilder()
                 .explicitElement(0x0009, 0x0010, "LO", "PELORIN ")
                 .explicitElement(0x0009, 0x1000, "OB", kLowBytes)
                 .explicitElement(0xFFFC, 0xFFFC, "OB", kLowBytes)
                 .bytes()},
};

// Where in the series, by Instance Number order, the short slice stands.
struct Place {
    const char* name;
    std::size_t index;
};

const Place kPlaces[] = {{"First", 0}, {"Middle", 3}, {"Last", 6}};

const ConversionMode kModes[] = {kMultiRaw, kSingleVolume, kFilledVolume, kRunVolumes};

SeriesOptions seriesOptions() {
    SeriesOptions options;
    options.positions = 8;
    options.rows = 6;
    options.columns = 4;
    options.gaps = {5};
    options.low = -1000;  // zero bytes, the padding of a short block, never set the fill value
    options.high = 1000;
    return options;
}

// The slice's file with only `kept` bytes of its pixel data, its length field saying so, and
// `trailer` after the value.
std::string shortSliceFile(const SeriesOptions& options, const sample::SliceSpec& slice,
                           std::size_t kept, const std::string& trailer) {
    const std::string pixels = sample::pixelBytes(options, slice);
    std::string header = sample::sliceFile(options, slice);
    header.resize(header.size() - pixels.size() - 4);
    return header + test::u32(static_cast<std::uint32_t>(kept)) + pixels.substr(0, kept) + trailer;
}

class ShortPixelDataTest
    : public ::testing::TestWithParam<std::tuple<Trailer, Place, ConversionMode>> {};

TEST_P(ShortPixelDataTest, BlockIsThePixelsThenZeroBytesOnBothCopyPaths) {
    const auto& [trailer, place, mode] = GetParam();
    const SeriesOptions options = seriesOptions();
    const auto slices = sample::seriesSlices(options);
    const sample::SliceSpec& shortSlice = slices.at(place.index);
    const std::string pixels = sample::pixelBytes(options, shortSlice);
    const std::size_t kept = pixels.size() / 2 + 2;  // whole samples, and more than half a row

    // The expected outputs are those of the whole series, with the short slice's block cut to
    // its kept bytes and zero bytes after them.
    auto expected = test::expectedOutputs(options, mode, sample::lowSample(options));
    const std::string shortBlock = pixels.substr(0, kept) + std::string(pixels.size() - kept, '\0');
    std::size_t blocksChanged = 0;
    for (auto& [name, bytes] : expected) {
        for (auto at = bytes.find(pixels); at != std::string::npos; at = bytes.find(pixels, at)) {
            bytes.replace(at, pixels.size(), shortBlock);
            ++blocksChanged;
        }
    }
    ASSERT_EQ(blocksChanged, 1u);

    for (const CopyPath path : {CopyPath::Portable, CopyPath::Parallel}) {
        test::TempDir dir;
        const auto files = sample::writeSeries(dir / "in", options);
        test::writeFile(files.at(place.index),
                        shortSliceFile(options, shortSlice, kept, trailer.bytes));
        fs::create_directories(dir / "out");
        SilentProgress progress;
        test::RecordingReporter errors;
        {
            const ThreadCopyPath chosen(path);
            EXPECT_EQ(runConversion(mode, (dir / "in").string() + "/",
                                    (dir / "out" / "scan").string(), progress, errors),
                      0);
        }
        EXPECT_TRUE(errors.failures.empty());
        EXPECT_EQ(test::writtenOutputs(dir / "out", "scan"), expected)
            << (path == CopyPath::Parallel ? "parallel" : "portable") << " copy";
    }
}

INSTANTIATE_TEST_SUITE_P(TrailersPlacesModes, ShortPixelDataTest,
                         ::testing::Combine(::testing::ValuesIn(kTrailers),
                                            ::testing::ValuesIn(kPlaces),
                                            ::testing::ValuesIn(kModes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name + "_Mode" +
                                    std::to_string(static_cast<int>(std::get<2>(info.param)));
                         });

}  // namespace
}  // namespace pelorin
