// pelorin-convert --rescale against pydicom: every voxel written is the modality value that
// pydicom's apply_modality_lut gives, rounded; a series whose values do not fit 16 bits signed,
// or whose slices hold colour samples, is refused with nothing written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

const fs::path kPydicomFiles = "/usr/lib/python3/dist-packages/pydicom/data/test_files";

// The int16 samples pydicom's modality values of `files` make, in the order given.
std::string pydicomValues(const std::vector<fs::path>& files, const fs::path& out) {
    std::vector<std::string> arguments = {
        std::string(PELORIN_SOURCE_DIR) + "/tests/cli/modality_reference.py", out.string()};
    for (const auto& file : files) {
        arguments.push_back(file.string());
    }
    const auto run = runProgram("/usr/bin/python3", arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return test::readFile(out);
}

// Compares voxel by voxel, naming the first that differs rather than printing both volumes.
void expectSameVoxels(const std::string& written, const std::string& reference) {
    ASSERT_EQ(written.size(), reference.size());
    for (std::size_t at = 0; at + 1 < written.size(); at += 2) {
        std::int16_t ours = 0;
        std::int16_t theirs = 0;
        std::memcpy(&ours, written.data() + at, 2);
        std::memcpy(&theirs, reference.data() + at, 2);
        ASSERT_EQ(ours, theirs) << "voxel " << at / 2;
    }
}

struct RescaleSeries {
    const char* name;
    std::vector<sample::SeriesOptions> parts;  // one after the other in Instance Number
};

void PrintTo(const RescaleSeries& s, std::ostream* out) {
    *out << s.name;
}

sample::SeriesOptions part(std::uint32_t firstInstance, std::uint64_t seed, double slope,
                           double intercept) {
    sample::SeriesOptions options;
    options.positions = 5;
    options.rows = 12;
    options.columns = 17;
    options.firstInstance = static_cast<std::int32_t>(firstInstance);
    options.firstZ = -1.25 * (firstInstance - 1);
    options.seed = seed;
    options.seriesUid = "2.25.7";
    options.rescaleSlope = slope;
    options.rescaleIntercept = intercept;
    return options;
}

template <typename Change>
sample::SeriesOptions changed(sample::SeriesOptions options, Change change) {
    change(options);
    return options;
}

const RescaleSeries kSeries[] = {
    // CT as scanners store it: unsigned 12 of 16 bits, and here a slope of a half, so that
    // every odd sample gives a half to round.
    {"UnsignedTwelveBitsHalfSlope",
     {changed(part(1, 1, 0.5, -1024),
              [](auto& o) {
                  o.pixelRepresentation = 0;
                  o.bitsStored = 12;
              })}},
    // Two stretches of one series, each of its own slope and intercept.
    {"SignedSixteenBitsFactorsPerSlice", {part(1, 2, 1.0, -1024), part(6, 3, 2.5, -3000)}},
    {"UnsignedEightBits",
     {changed(part(1, 4, 3.5, -200),
              [](auto& o) {
                  o.bitsAllocated = o.bitsStored = 8;
                  o.pixelRepresentation = 0;
                  o.columns = 9;
              })}},
    {"SignedThirtyTwoBitsImplicit",
     {changed(part(1, 5, 0.25, 0.5),
              [](auto& o) {
                  o.bitsAllocated = o.bitsStored = 32;
                  o.low = -70000;
                  o.high = 70000;
                  o.implicitVr = true;
              })}},
};

class RescaleAgainstPydicom : public testing::TestWithParam<RescaleSeries> {};

TEST_P(RescaleAgainstPydicom, EveryVoxelIsPydicomsRoundedModalityValue) {
    test::TempDir dir;
    std::vector<fs::path> files;
    for (const auto& options : GetParam().parts) {
        const auto paths = sample::writeSeries(dir / "in", options);
        files.insert(files.end(), paths.begin(), paths.end());
    }
    const std::string base = (dir / "scan").string();
    // A comma locale: "0.5" must still be a half, not the 0 that atof would read.
    const auto run = runProgram(kConvert,
                                {"--rescale", "--quiet", "--mode", "volume", "--header", "nrrd",
                                 (dir / "in").string(), base},
                                "LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expectSameVoxels(test::readFile(base + ".vol"), pydicomValues(files, dir / "reference"));
    EXPECT_NE(test::readFile(base + ".nhdr").find("\ntype: int16\n"), std::string::npos);
    EXPECT_NE(test::readFile(base + ".vif").find("\r\ndata_type 3\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Series, RescaleAgainstPydicom, testing::ValuesIn(kSeries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RescaleCli, ARealCtSliceAgreesWithPydicom) {
    const fs::path file = kPydicomFiles / "CT_small.dcm";
    ASSERT_TRUE(fs::exists(file)) << "scripts/install-deps installs python3-pydicom";
    test::TempDir dir;
    fs::create_directory(dir / "in");
    fs::copy_file(file, dir / "in" / "CT_small.dcm");
    const std::string base = (dir / "scan").string();
    const auto run =
        runProgram(kConvert, {"--rescale", "--header", "mhd", (dir / "in").string(), base});
    ASSERT_EQ(run.status, 0) << run.err;
    expectSameVoxels(test::readFile(base + "0001.raw"), pydicomValues({file}, dir / "reference"));
    EXPECT_NE(test::readFile(base + "0001.mhd").find("\nElementType = MET_SHORT\n"),
              std::string::npos);
}

TEST(RescaleCli, RefusesWhatCannotBeRescaledAndWritesNothing) {
    struct Case {
        const char* name;
        sample::SeriesOptions options;
        // The message, from the input folder as named and the first slice's file.
        std::function<std::string(const std::string& folder, const std::string& first)> message;
    };
    sample::SeriesOptions steep;  // -1024 to 3071, x 20
    steep.positions = 4;
    steep.rows = steep.columns = 6;
    steep.gaps = {2};
    steep.rescaleSlope = 20;
    sample::SeriesOptions colour = steep;
    colour.rescaleSlope = 1;
    colour.samplesPerPixel = 3;
    const Case cases[] = {
        {"BeyondSixteenBits", steep,
         [](const std::string& folder, const std::string&) {
             return "pelorin-convert: cannot rescale: modality values of " + folder +
                    " span -20480 to 61420, beyond the signed 16-bit range -32768 to 32767\n";
         }},
        {"ColourSamples", colour,
         [](const std::string&, const std::string& first) {
             return "pelorin-convert: cannot rescale: " + first +
                    " has 3 samples per pixel; only slices of one sample per pixel can be "
                    "rescaled\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto paths = sample::writeSeries(dir / "in", c.options);
        fs::create_directory(dir / "out");
        const std::string in = (dir / "in").string() + "/";
        for (const char* mode : {"raw", "filled"}) {
            const auto run = runProgram(kConvert, {"--rescale", "--mode", mode, "--header", "nrrd",
                                                   in, (dir / "out" / "scan").string()});
            EXPECT_EQ(run.status, 1);
            // The refusal is the last line; warnings of the series (colour samples) come first.
            const std::string message = c.message(in, paths.front().string());
            EXPECT_TRUE(run.err.ends_with(message)) << run.err;
            EXPECT_EQ(run.err.find("cannot rescale"),
                      run.err.size() - message.size() + message.find("cannot rescale"));
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(fs::is_empty(dir / "out"));
        }
    }
}

}  // namespace
}  // namespace pelorin
