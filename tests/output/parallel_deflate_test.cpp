// A stream deflated in parts inflates, as one zlib stream with its checksum, to the bytes given,
// whatever the number and size of the parts; parts primed with the bytes before them find the
// matches across their starts.
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/parallel_deflate.h"

namespace pelorin {
namespace {

// Bytes that repeat a 5000-byte run of noise: each repeat matches the one before, 5000 back.
std::vector<unsigned char> repeatedNoise(std::size_t length) {
    std::vector<unsigned char> bytes(length);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < length; ++i) {
        if (i < 5000) {
            state = state * 1103515245u + 12345u;
            bytes[i] = static_cast<unsigned char>(state >> 24);
        } else {
            bytes[i] = bytes[i - 5000];
        }
    }
    return bytes;
}

std::vector<unsigned char> inflated(const std::vector<unsigned char>& stream, std::size_t length) {
    std::vector<unsigned char> bytes(length + 1);
    uLongf size = static_cast<uLongf>(bytes.size());
    const int result =
        uncompress(bytes.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
    EXPECT_EQ(result, Z_OK);
    bytes.resize(size);
    return bytes;
}

TEST(DeflateInParts, InflatesAsOneStreamToTheBytesGiven) {
    struct Case {
        std::size_t length;
        std::size_t partBytes;
    };
    const Case cases[] = {
        {0, 32768},      {1, 32768},        {1000, 1},       {1000, 7},
        {32767, 32768},  {32768, 32768},    {32769, 32768},  {300000, 4096},
        {300000, 32768}, {300000, 1 << 20}, {200000, 33333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes in parts of " +
                     std::to_string(c.partBytes));
        const std::vector<unsigned char> bytes = repeatedNoise(c.length);
        const std::vector<unsigned char> stream =
            deflateInParts(bytes.data(), bytes.size(), c.partBytes);
        ASSERT_FALSE(stream.empty());
        EXPECT_EQ(inflated(stream, c.length), bytes);
    }
}

TEST(DeflateInParts, FindsMatchesAcrossTheStartOfAPart) {
    // 300,000 bytes of which only the first 5000 are new: primed parts compress them all to
    // about the first run's size, unprimed ones would repeat it in every part.
    const std::vector<unsigned char> bytes = repeatedNoise(300000);
    const std::vector<unsigned char> stream = deflateInParts(bytes.data(), bytes.size(), 8192);
    EXPECT_LT(stream.size(), 5000u + 300000u / 8192 * 300) << stream.size();
    EXPECT_EQ(inflated(stream, bytes.size()), bytes);
}

}  // namespace
}  // namespace pelorin
