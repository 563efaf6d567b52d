// The tree walk on Windows: wide names in UTF-16 order, entries marked hidden left out like
// names with a leading dot, and paths as bytes with "/" whatever units they hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/path_bytes.h"
#include "platform/tree_walk.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Checks walkTree and the path conversions on names outside ASCII. The walk test builds a small
// tree, marks one file and one folder hidden, and records what the two callbacks report, so that
// order and omissions are compared as whole lists. The conversion test touches no disk: it takes
// one path to bytes and back, then looks at malformed bytes and at the text made for messages.
TEST(TreeWalk, VisitsWideNamesInOrderAndLeavesHiddenOnesOut) {
    test::TempDir dir;
    const fs::path root = dir / "root";
    fs::create_directories(root / L"\u80f8\u90e8" / "sub");
    fs::create_directories(root / "b");
    fs::create_directories(root / "marked");
    test::writeFile(root / L"\u80f8\u90e8" / "sub" / L"\u30b9.dcm", "xy");
    test::writeFile(root / L"\u80f8\u90e8" / "a.dcm", "x");
    test::writeFile(root / "b" / "Z", "x");
    test::writeFile(root / "b" / "a", "x");
    test::writeFile(root / "b" / ".dot", "x");
    test::writeFile(root / "b" / "thumbs.db", "x");
    test::writeFile(root / "marked" / "inside", "x");
    SetFileAttributesW((root / "b" / "thumbs.db").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((root / "marked").c_str(), FILE_ATTRIBUTE_HIDDEN);

    std::vector<std::wstring> files;
    std::vector<std::wstring> skipped;
    const TreeWalkCounts counts = walkTree(
        root,
        [&](const TreeFile& file) {
            EXPECT_EQ(fs::path(file.path), root / fs::path(file.relative));
            EXPECT_EQ(fs::path(file.relative).filename().native().size(), file.nameLength);
            files.push_back(file.relative);
        },
        [&](const fs::path& path, TreeSkip why) {
            EXPECT_EQ(why, TreeSkip::kHidden);
            skipped.push_back(path.lexically_relative(root).wstring());
        });
    // Names are ordered by their UTF-16 units, not as a dictionary would: Z (5A) comes before a
    // (61), and b (62) before U+80F8.
    EXPECT_EQ(files, (std::vector<std::wstring>{L"b\\Z", L"b\\a", L"\u80f8\u90e8\\a.dcm",
                                                L"\u80f8\u90e8\\sub\\\u30b9.dcm"}));
    // The file inside `marked` is in neither list: a hidden folder is reported once, by its own
    // name, and not entered.
    EXPECT_EQ(skipped, (std::vector<std::wstring>{L"b\\.dot", L"b\\thumbs.db", L"marked"}));
    EXPECT_EQ(counts.files, 4u);
    EXPECT_EQ(counts.folders, 4u);
    EXPECT_EQ(counts[TreeSkip::kHidden], 3u);
    SetFileAttributesW((root / "marked").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW((root / "b" / "thumbs.db").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(PathBytes, WritesWindowsNamesAsWtf8WithSlashes) {
    const fs::path path = fs::path(L"P-1\\\u80f8\u90e8") / std::wstring(L"a\xd800z");
    const std::string bytes = pathBytes(path);
    // The lone surrogate D800 becomes ED A0 80, which strict UTF-8 does not allow. Keeping it is
    // what lets the path come back unchanged.
    EXPECT_EQ(bytes, "P-1/\xe8\x83\xb8\xe9\x83\xa8/a\xed\xa0\x80z");
    EXPECT_EQ(pathFromBytes(bytes), path);
    EXPECT_EQ(pathFromBytes("a/b")->native(), L"a\\b");
    EXPECT_FALSE(pathFromBytes("a\xff").has_value());
    // Message text keeps the backslashes and shows the lone surrogate as U+FFFD (EF BF BD), so the
    // path cannot be rebuilt from it.
    EXPECT_EQ(pathMessageText(path), "P-1\\\xe8\x83\xb8\xe9\x83\xa8\\a\xef\xbf\xbdz");
}

}  // namespace
}  // namespace pelorin
