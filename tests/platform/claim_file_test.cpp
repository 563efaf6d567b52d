// A name claimed by many at once: exactly one claimer has it, and the file holds that claimer's
// text whole; the drafts are gone.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/claim_file.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

TEST(ClaimFile, OfManyClaimersAtOnceExactlyOneHasTheName) {
    test::TempDir dir;
    fs::create_directory(dir / "drafts");
    const fs::path claimed = dir / "name.txt";
    const OutputTree tree(dir.path());
    constexpr int kClaimers = 8;
    std::vector<int> won(kClaimers, 0);
    std::atomic<bool> go{false};
    {
        std::vector<std::jthread> claimers;
        for (int k = 0; k < kClaimers; ++k) {
            claimers.emplace_back([&, k] {
                while (!go) {
                    std::this_thread::yield();
                }
                // A text long enough that a reader would see it cut, were it written in place.
                won[k] = claimFile(tree, "name.txt",
                                   std::string(100000, static_cast<char>('a' + k)), "drafts");
            });
        }
        go = true;
    }
    int winners = 0;
    for (int k = 0; k < kClaimers; ++k) {
        if (won[k] != 0) {
            ++winners;
            EXPECT_EQ(test::readFile(claimed), std::string(100000, static_cast<char>('a' + k)));
        }
    }
    EXPECT_EQ(winners, 1);
    EXPECT_TRUE(fs::is_empty(dir / "drafts"));
    // Taken is taken, also for the one that has it.
    EXPECT_FALSE(claimFile(tree, "name.txt", "again", "drafts"));
}

}  // namespace
}  // namespace pelorin
