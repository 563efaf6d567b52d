// A name claimed by many at once: exactly one claimer has it, and the file holds that claimer's
// text whole; the drafts are gone. The same of many names claimed through one draft.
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

TEST(ClaimFile, OfManyClaimersOfManyNamesAtOnceEachNameHasOneClaimer) {
    test::TempDir dir;
    fs::create_directories(dir / "drafts");
    fs::create_directories(dir / "claims");
    // A name taken before any claimer came: nobody's claim, and left as it is.
    test::writeFile(dir / "claims/taken", "before");
    constexpr int kClaimers = 6;
    constexpr int kNames = 300;
    const OutputTree tree(dir.path());
    std::vector<std::vector<bool>> won(kClaimers);
    std::vector<std::vector<std::string>> leaves(kClaimers);
    std::atomic<bool> go{false};
    {
        std::vector<std::jthread> claimers;
        for (int k = 0; k < kClaimers; ++k) {
            // Each claimer goes through the names from a place of its own.
            for (int i = 0; i < kNames; ++i) {
                leaves[k].push_back("n" + std::to_string((i + k * kNames / kClaimers) % kNames));
            }
            leaves[k].push_back("taken");
            claimers.emplace_back([&, k] {
                while (!go) {
                    std::this_thread::yield();
                }
                claimFiles(tree, "claims", leaves[k],
                           std::string(10000, static_cast<char>('a' + k)), "drafts", won[k]);
            });
        }
        go = true;
    }
    std::vector<int> claimers(kNames, 0);
    for (int k = 0; k < kClaimers; ++k) {
        ASSERT_EQ(won[k].size(), leaves[k].size());
        EXPECT_FALSE(won[k].back());
        for (std::size_t i = 0; i + 1 < leaves[k].size(); ++i) {
            if (won[k][i]) {
                ++claimers[std::stoi(leaves[k][i].substr(1))];
                EXPECT_EQ(test::readFile(dir / "claims" / leaves[k][i]),
                          std::string(10000, static_cast<char>('a' + k)));
            }
        }
    }
    EXPECT_EQ(claimers, std::vector<int>(kNames, 1));
    EXPECT_EQ(test::readFile(dir / "claims/taken"), "before");
    EXPECT_TRUE(fs::is_empty(dir / "drafts"));
    // Nothing to claim makes no draft; a refused name is told before anything is claimed.
    std::vector<bool> none;
    claimFiles(tree, "claims", {}, "x", "drafts", none);
    EXPECT_TRUE(none.empty());
    EXPECT_THROW(
        claimFiles(tree, "claims", std::vector<std::string>{"../out"}, "x", "drafts", none),
        OutputTreeRefusal);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(fs::is_empty(dir / "drafts"));
}

}  // namespace
}  // namespace pelorin
