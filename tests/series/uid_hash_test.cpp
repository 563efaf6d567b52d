// The hash behind output names and shards: fixed values, so that every machine and platform
// picks the same names and the same shard for a series.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "series/uid_hash.h"

namespace pelorin {
namespace {

TEST(UidHash, HasTheSameValuesEverywhere) {
    struct Case {
        std::string uid;
        std::uint64_t hash;
        const char* text;
        std::array<std::uint32_t, 3> shards;  // of 2, 4 and 7
    };
    const Case cases[] = {
        {"", 0xf52a15e9a9b5e89bull, "f52a15e9a9b5", {1, 3, 5}},
        {"1.2.840.10008.1.2", 0xa17fd28301b22a2aull, "a17fd28301b2", {0, 2, 0}},
        {"2.25.12", 0x937af199b63758b8ull, "937af199b637", {0, 0, 0}},
        {"1.3.6.1.4.1.9328.50.1.2", 0x493aa401f2511bd8ull, "493aa401f251", {0, 0, 3}},
        // The padding of a value is no part of the UID.
        {std::string("1.2.840.10008.1.2\0", 18), 0xa17fd28301b22a2aull, "a17fd28301b2", {0, 2, 0}},
        {"2.25.12 ", 0x937af199b63758b8ull, "937af199b637", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uidHash(c.uid), c.hash) << c.uid;
        EXPECT_EQ(uidHashText(c.uid), c.text) << c.uid;
        EXPECT_EQ(shardOf(c.uid, 2), c.shards[0]) << c.uid;
        EXPECT_EQ(shardOf(c.uid, 4), c.shards[1]) << c.uid;
        EXPECT_EQ(shardOf(c.uid, 7), c.shards[2]) << c.uid;
        EXPECT_EQ(shardOf(c.uid, 1), 0u);
        EXPECT_EQ(shardOf(c.uid, 0), 0u);
    }
}

TEST(UidHash, SpreadsSeriesOfOneRootEvenlyOverShards) {
    // UIDs of one scanner differ in their last digits only; FNV-1a alone would put them into
    // shards by the parity of those digits.
    std::array<int, 4> perShard{};
    for (int i = 0; i < 4000; ++i) {
        ++perShard[shardOf("1.2.826.0.1.3680043.2.1125.1." + std::to_string(i), 4)];
    }
    for (const int count : perShard) {
        EXPECT_NEAR(count, 1000, 100);
    }
}

}  // namespace
}  // namespace pelorin
