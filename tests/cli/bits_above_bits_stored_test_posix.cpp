// Samples with bits set above Bits Stored (overlay bits, vendor flags, signed samples not
// sign-extended in their container) are copied as stored, and a conversion says how many once.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

struct BitsCase {
    const char* name;
    bool isSigned;
    std::int64_t low, high;  // of the samples written with 16 bits stored
    std::vector<std::string> options;
    bool isSaid;  // a rescale reads Bits Stored: nothing to say
};

void PrintTo(const BitsCase& c, std::ostream* out) {
    *out << c.name;
}

// A series of 16-bit samples from low to high whose files then say Bits Stored 12, as a scanner
// that keeps flags above them writes it; the samples whose container a 16-bit reader takes for
// another value than the 12 bits give, counted from the sample writer's pixel bytes.
std::uint64_t writeTwelveBitSeries(const fs::path& folder, const BitsCase& c) {
    sample::SeriesOptions options;
    options.positions = 4;
    options.rows = 8;
    options.columns = 9;
    options.pixelRepresentation = c.isSigned ? 1 : 0;
    options.low = c.low;
    options.high = c.high;
    const std::string sixteen("\x28\x00\x01\x01US\x02\x00\x10\x00", 10);
    const std::string twelve("\x28\x00\x01\x01US\x02\x00\x0C\x00", 10);
    std::uint64_t beyond = 0;
    const std::vector<fs::path> files = sample::writeSeries(folder, options);
    const std::vector<sample::SliceSpec> slices = sample::seriesSlices(options);
    for (std::size_t k = 0; k < slices.size(); ++k) {
        const sample::SliceSpec& slice = slices[k];
        const fs::path& file = files[k];
        std::string bytes = test::readFile(file);
        const std::size_t at = bytes.find(sixteen);
        EXPECT_NE(at, std::string::npos);
        bytes.replace(at, sixteen.size(), twelve);
        test::writeFile(file, bytes);
        const std::string pixels = sample::pixelBytes(options, slice);
        for (std::size_t s = 0; s + 1 < pixels.size(); s += 2) {
            const auto word =
                static_cast<std::uint16_t>(static_cast<std::uint8_t>(pixels[s]) |
                                           static_cast<std::uint8_t>(pixels[s + 1]) << 8);
            const std::int64_t value = c.isSigned ? static_cast<std::int16_t>(word) : word;
            const bool fits = c.isSigned ? value >= -2048 && value <= 2047 : value <= 4095;
            beyond += fits ? 0 : 1;
        }
    }
    return beyond;
}

class BitsAboveBitsStored : public ::testing::TestWithParam<BitsCase> {};

TEST_P(BitsAboveBitsStored, AreCopiedAsStoredAndCountedOnce) {
    const BitsCase& c = GetParam();
    test::TempDir dir;
    const std::uint64_t beyond = writeTwelveBitSeries(dir / "in", c);
    ASSERT_EQ(beyond > 0, c.isSaid || c.options.back() == "--rescale") << "a fixture of no use";
    const auto run = test::convertInToOut(dir.path(), c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.isSaid ? "pelorin-convert: warning: " + std::to_string(beyond) +
                                      " samples have bits set above Bits Stored (12 of 16 bits), "
                                      "copied as stored: the detached headers, which read whole "
                                      "samples, give them other values; --rescale reads the 12 "
                                      "bits stored\n"
                                : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitsAboveBitsStored,
    ::testing::Values(
        BitsCase{"UnsignedFlagsRaw", false, 0, 65535, {"--mode", "raw"}, true},
        BitsCase{"UnsignedFlagsVolume", false, 0, 65535, {"--mode", "volume"}, true},
        BitsCase{"UnsignedFlagsFilled", false, 0, 65535, {"--mode", "filled"}, true},
        BitsCase{"UnsignedFlagsRuns", false, 0, 65535, {"--mode", "runs"}, true},
        BitsCase{"UnsignedWithinTwelveBits", false, 0, 4095, {"--mode", "volume"}, false},
        // -241 as 12 bits in a 16-bit container is 0x0F0F only where it is not sign-extended;
        // sign-extended samples (0xFF0F) read the same both ways.
        BitsCase{"SignedSignExtended", true, -2048, 2047, {"--mode", "volume"}, false},
        BitsCase{"SignedBeyondTwelveBits", true, -30000, 30000, {"--mode", "volume"}, true},
        BitsCase{"RescaledSaysNothing", false, 0, 65535, {"--mode", "volume", "--rescale"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
