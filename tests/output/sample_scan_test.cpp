// The range of a block's samples: the word loops give what reading sample by sample gives, for
// every width, Bits Stored and sign, also over the lanes of many samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "output/sample_scan.h"

namespace pelorin {
namespace {

struct ScanCase {
    const char* name;
    std::uint32_t width;
    std::uint32_t bitsStored;
    bool isSigned;
    std::int64_t smallest;  // of the samples below, as that format reads them
    std::int64_t largest;
};

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.name;
}

// 200 samples (over three lanes of 64 and a tail): ramps of bytes with the top bits of every
// sample set on some, so that the sign and the bits above Bits Stored both matter.
std::string samplesOfCase(const ScanCase& c) {
    std::string bytes(200 * c.width, '\0');
    for (std::size_t s = 0; s < 200; ++s) {
        for (std::uint32_t b = 0; b < c.width; ++b) {
            bytes[s * c.width + b] = static_cast<char>((s * 37 + b * 11) & 0xFF);
        }
    }
    return bytes;
}

class SampleScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SampleScanTest, GivesTheRangeOfTheSamplesAsTheFormatReadsThem) {
    const ScanCase& c = GetParam();
    const SampleFormat format = SampleFormat::of(c.width, c.bitsStored, c.isSigned);
    const std::string bytes = samplesOfCase(c);
    std::int64_t smallest = INT64_MAX;
    std::int64_t largest = INT64_MIN;
    for (std::size_t s = 0; s < 200; ++s) {
        const std::int64_t value = format.read(bytes.data() + s * c.width);
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    EXPECT_EQ(smallest, c.smallest);
    EXPECT_EQ(largest, c.largest);
    IntensityRange range{.largest = format.smallestValue(), .smallest = format.largestValue()};
    scanSamples(format, bytes.data(), 200, range);
    EXPECT_EQ(range.smallest, c.smallest);
    EXPECT_EQ(range.largest, c.largest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleScanTest,
    ::testing::Values(ScanCase{"OneByteUnsigned", 1, 8, false, 0, 255},
                      ScanCase{"OneByteSigned", 1, 8, true, -128, 126},
                      ScanCase{"OneByteFourBitsSigned", 1, 4, true, -8, 7},
                      ScanCase{"TwoBytesUnsigned", 2, 16, false, 245, 65267},
                      ScanCase{"TwoBytesSigned", 2, 16, true, -32651, 32628},
                      ScanCase{"TwelveBitsUnsigned", 2, 12, false, 5, 4068},
                      ScanCase{"TwelveBitsSigned", 2, 12, true, -2019, 2044},
                      ScanCase{"NoBitsStored", 2, 0, true, 0, 0},
                      ScanCase{"FourBytesUnsigned", 4, 32, false, 16116447, 4294240734},
                      ScanCase{"FourBytesSigned", 4, 32, true, -2139788705, 2138335582},
                      ScanCase{"ThreeBytesSigned", 3, 20, true, -520958, 519393}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
