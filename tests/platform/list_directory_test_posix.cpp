// Listing a folder as the Windows search does: the folder text followed directly by "*.*".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/list_directory.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

// Runs listDirectory on a small temporary tree and compares the paths it appends, the failure it
// returns and the reason given with it. The fixture builds the same tree anew for each test. Tests
// of content go through listed, which sorts, as the system promises no order of entries; the last
// test calls listDirectory directly because the order is what it checks. A slash at the end of the
// folder text decides whether that folder or its parent is searched.
std::vector<std::string> listed(const std::string& folder) {
    std::vector<std::filesystem::path> paths;
    listDirectory(folder, nativeFromAscii("*.*"), paths);
    std::vector<std::string> texts;
    for (const auto& path : paths) {
        texts.push_back(path.string());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

class ListDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "scans" / "sub");
        for (const char* name : {"a.dcm", "noext", ".hidden"}) {
            test::writeFile(dir / "scans" / name, "x");
        }
        // Shares the prefix "scans" with the folder, so a search without the closing slash has to
        // find both. The file "other" is what that search must leave out, and it also stands in
        // where a folder is expected.
        test::writeFile(dir / "scans2", "x");
        test::writeFile(dir / "other", "x");
    }
    std::string root() const { return dir.path().string() + "/"; }
    test::TempDir dir;
};

TEST_F(ListDirectoryTest, ListsEveryEntryButDotAndDotDot) {
    const std::string folder = root() + "scans/";
    EXPECT_EQ(listed(folder), (std::vector<std::string>{folder + ".hidden", folder + "a.dcm",
                                                        folder + "noext", folder + "sub"}));
}

TEST_F(ListDirectoryTest, WithoutTrailingSeparatorSearchesTheParentForThePrefix) {
    // "<root>scans" + "*.*": the entries of <root> that begin with "scans", each joined
    // directly to the folder text.
    const std::string folder = root() + "scans";
    // With a root of /t/ the folder text is /t/scans, and the entry scans2 comes back as
    // /t/scansscans2: the name is joined to the text as given, not to the parent that was
    // searched.
    EXPECT_EQ(listed(folder), (std::vector<std::string>{folder + "scans", folder + "scans2"}));
}

TEST_F(ListDirectoryTest, AFolderThatCannotBeSearchedListsNothingAndSaysWhy) {
    const struct {
        std::string folder;
        ListingFailure failure;
    } kCases[] = {
        {root() + "missing/", ListingFailure::kMissing},
        {root() + "missing/deeper/", ListingFailure::kMissing},
        {root() + "other/", ListingFailure::kNotAFolder},
        {root() + "other/deeper/", ListingFailure::kNotAFolder},
        // Listed, and nothing in it matches: no failure.
        {root() + "scans/sub/", ListingFailure::kNone},
        {root() + "scans/zz", ListingFailure::kNone},
    };
    for (const auto& c : kCases) {
        std::vector<std::filesystem::path> paths;
        const FolderListing listing = listDirectory(c.folder, nativeFromAscii("*.*"), paths);
        EXPECT_EQ(listing.failure, c.failure) << c.folder;
        // The kind alone tells these failures apart; a reason in the system's words comes with
        // kCannotList, tested below.
        EXPECT_EQ(listing.reason, "") << c.folder;
        EXPECT_TRUE(paths.empty()) << c.folder;
    }
}

TEST_F(ListDirectoryTest, AFolderThatMayNotBeSearchedGivesTheSystemsReason) {
    // Root searches a folder of mode 000 all the same: the listing runs as user 65534 then.
    std::filesystem::permissions(dir / "scans", std::filesystem::perms::none);
    test::expectPassesInChild(
        [&] {
            std::vector<std::filesystem::path> paths;
            const FolderListing listing =
                listDirectory(root() + "scans/", nativeFromAscii("*.*"), paths);
            EXPECT_EQ(listing.failure, ListingFailure::kCannotList);
            EXPECT_EQ(listing.reason, "Permission denied");
            EXPECT_TRUE(paths.empty());
        },
        {.dropRoot = true});
    // An owner other than root cannot list a folder of mode 000, so the rights come back before
    // the fixture's folder goes.
    std::filesystem::permissions(dir / "scans", std::filesystem::perms::owner_all);
}

TEST_F(ListDirectoryTest, KeepsTheSystemsOrderAndAppends) {
    std::vector<std::filesystem::path> paths{"kept"};
    listDirectory(root() + "scans/", nativeFromAscii("*.*"), paths);
    std::vector<std::filesystem::path> systemOrder{"kept"};
    // The iterator leaves out dot and dot-dot too and reads the same unchanged folder, so both
    // lists can be compared unsorted.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "scans")) {
        systemOrder.push_back(root() + "scans/" + entry.path().filename().string());
    }
    EXPECT_EQ(paths, systemOrder);
}

}  // namespace
}  // namespace pelorin
