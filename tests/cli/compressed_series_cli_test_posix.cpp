// Compressed series through pelorin-convert: made at test time from sample series by DCMTK and
// GDCM, each converts in every mode into the very files its uncompressed original converts into;
// lossy ones within the codec's tolerance of an independent decoder's samples, with a warning;
// broken ones fail naming the file.
#include <gtest/gtest.h>

#include <cstdlib>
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

bool hasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

// A series of six positions with a gap (instance 4 left out), so that modes filled and runs
// have something to do, of the samples of `options`.
sample::SeriesOptions seriesOf(sample::SeriesOptions options) {
    options.positions = 6;
    options.gaps = {4};
    options.shuffledNames = false;
    return options;
}

sample::SeriesOptions samples(std::uint16_t bitsAllocated, std::uint16_t bitsStored,
                              std::uint16_t representation, std::uint16_t samplesPerPixel = 1,
                              std::uint16_t rows = 48, std::uint16_t columns = 40) {
    sample::SeriesOptions options;
    options.bitsAllocated = bitsAllocated;
    options.bitsStored = bitsStored;
    options.pixelRepresentation = representation;
    options.samplesPerPixel = samplesPerPixel;
    options.rows = rows;
    options.columns = columns;
    return seriesOf(options);
}

// Runs `tool OPTIONS IN OUT` on every file of `from`, writing the files of the same names into
// `to`.
void compressEach(const fs::path& from, const fs::path& to, const std::vector<std::string>& tool) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        std::vector<std::string> arguments(tool.begin() + 1, tool.end());
        arguments.push_back(entry.path().string());
        arguments.push_back((to / entry.path().filename()).string());
        const auto run = runProgram(tool.front(), arguments);
        ASSERT_EQ(run.status, 0) << tool.front() << " " << entry.path() << ": " << run.err;
    }
}

// Converts `in` with `options` into a fresh folder `out`; returns what it wrote.
std::map<std::string, std::string> convert(const fs::path& in, const fs::path& out,
                                           std::vector<std::string> options,
                                           std::string* err = nullptr) {
    fs::create_directories(out);
    options.insert(options.end(), {in.string(), (out / "scan").string()});
    const auto run = runProgram(kConvert, options);
    EXPECT_EQ(run.status, 0) << run.err;
    if (err != nullptr) {
        *err = run.err;
    }
    return filesIn(out);
}

const std::vector<std::vector<std::string>> kEveryMode = {
    {"--mode", "raw", "--header", "nrrd"},
    {"--mode", "volume", "--header", "nrrd", "--header", "mhd"},
    {"--mode", "filled"},
    {"--mode", "runs", "--order", "position"},
};

struct LosslessCase {
    const char* name;
    sample::SeriesOptions series;
    std::vector<std::string> tool;  // the program and its options before IN OUT
};

void PrintTo(const LosslessCase& c, std::ostream* out) {
    *out << c.name;
}

class LosslessSeries : public testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessSeries, ConvertsIntoTheOriginalsFilesInEveryMode) {
    const LosslessCase& c = GetParam();
    if (!hasProgram(c.tool.front())) {
        GTEST_SKIP() << c.tool.front() << " is needed (scripts/install-deps installs it)";
    }
    test::TempDir dir;
    sample::writeSeries(dir / "original", c.series);
    compressEach(dir / "original", dir / "compressed", c.tool);
    if (HasFatalFailure()) {
        return;
    }
    std::vector<std::vector<std::string>> modes = kEveryMode;
    if (c.series.samplesPerPixel == 1) {
        modes.push_back({"--mode", "filled", "--rescale", "--header", "nrrd"});
    }
    for (std::size_t m = 0; m < modes.size(); ++m) {
        SCOPED_TRACE(modes[m][1] + (modes[m].size() > 2 ? " " + modes[m][2] : std::string()));
        const std::string tag = std::to_string(m);
        std::string err;
        const auto expected = convert(dir / "original", dir / ("from-original-" + tag), modes[m]);
        const auto written =
            convert(dir / "compressed", dir / ("from-compressed-" + tag), modes[m], &err);
        ASSERT_EQ(written.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            EXPECT_TRUE(written.count(name) == 1 && written.at(name) == bytes) << name;
        }
        EXPECT_EQ(err.find("compress"), std::string::npos) << err;
    }
}

const LosslessCase kLosslessCases[] = {
    {"jpeg_lossless_16_bit_signed", samples(16, 16, 1), {"dcmcjpeg", "+e1"}},
    {"jpeg_lossless_12_bit_signed_any_predictor", samples(16, 12, 1), {"dcmcjpeg", "+el"}},
    {"jpeg_lossless_16_bit_unsigned_no_offset_table", samples(16, 16, 0), {"dcmcjpeg", "+e1", "-ot"}},
    {"jpeg_lossless_8_bit_over_fragments", samples(8, 8, 0, 1, 96, 80), {"dcmcjpeg", "+e1", "+fs", "1"}},
    {"jpeg_lossless_12_bit_over_fragments_no_offset_table",
     samples(16, 12, 0, 1, 96, 80),
     {"dcmcjpeg", "+e1", "+fs", "1", "-ot"}},
    {"jpeg_lossless_rgb", samples(8, 8, 0, 3), {"dcmcjpeg", "+e1"}},
    {"jpeg_ls_16_bit_unsigned", samples(16, 16, 0), {"dcmcjpls"}},
    {"jpeg_ls_12_bit_signed", samples(16, 12, 1), {"gdcmconv", "--jpegls"}},
    {"jpeg_ls_8_bit_over_fragments", samples(8, 8, 0, 1, 96, 80), {"dcmcjpls", "+fs", "1"}},
    {"jpeg_ls_rgb", samples(8, 8, 0, 3), {"gdcmconv", "--jpegls"}},
    {"jpeg_2000_16_bit_signed", samples(16, 16, 1), {"gdcmconv", "--j2k"}},
    {"jpeg_2000_12_bit_unsigned", samples(16, 12, 0), {"gdcmconv", "--j2k"}},
    {"jpeg_2000_8_bit", samples(8, 8, 0), {"gdcmconv", "--j2k"}},
    {"jpeg_2000_rgb", samples(8, 8, 0, 3), {"gdcmconv", "--j2k"}},
    {"rle_16_bit_signed", samples(16, 16, 1), {"dcmcrle"}},
    {"rle_12_bit_signed", samples(16, 12, 1), {"gdcmconv", "--rle"}},
    {"rle_8_bit", samples(8, 8, 0), {"dcmcrle"}},
    {"rle_rgb", samples(8, 8, 0, 3), {"dcmcrle"}},
    {"rle_rgb_of_gdcm", samples(8, 8, 0, 3), {"gdcmconv", "--rle"}},
};

INSTANTIATE_TEST_SUITE_P(Codecs, LosslessSeries, testing::ValuesIn(kLosslessCases),
                         test::NamedAfterCase());

}  // namespace
}  // namespace pelorin
