// Listing a folder through the system's file search, as the conversion does on Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/list_directory.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

// Each test builds a small folder in a temporary directory, runs listDirectory on it with the
// pattern *.* and checks what was appended to the vector. This helper serves the tests that look
// at names: it starts from an empty vector, ignores the returned listing and sorts the full paths,
// so the expectations don't depend on the order in which the file system reports entries. The
// tests of failures and of appending call listDirectory themselves, because they need its result
// or a vector that already holds something.
std::vector<std::wstring> listed(const std::wstring& folder) {
    std::vector<std::filesystem::path> paths;
    listDirectory(folder, L"*.*", paths);
    std::vector<std::wstring> texts;
    for (const auto& path : paths) {
        texts.push_back(path.wstring());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(ListDirectory, ListsEveryEntryButDotAndDotDot) {
    test::TempDir dir;
    // The pattern is joined to this text as it stands, so the closing backslash has to be here;
    // the same text is then the prefix of the expected paths.
    const std::wstring folder = dir.path().wstring() + L"\\";
    test::writeFile(dir / "a.dcm", "x");
    test::writeFile(dir / "noextension", "x");
    test::writeFile(dir.path() / L"ス.txt", "x");
    std::filesystem::create_directory(dir / "sub");
    // The hidden attribute must not keep an entry out, nor must a name without a dot fail to match
    // *.*.
    SetFileAttributesW((dir / "noextension").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(listed(folder), (std::vector<std::wstring>{folder + L"a.dcm", folder + L"noextension",
                                                         folder + L"sub", folder + L"ス.txt"}));
}

TEST(ListDirectory, JoinsWithoutASeparator) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "scans");
    test::writeFile(dir / "scans" / "inside.dcm", "x");
    // Without its backslash the folder text searches its parent for names that begin with it.
    const std::wstring folder = (dir / "scans").wstring();
    // The search text becomes ...\scans*.*, which finds the scans folder in its parent. The found
    // name is joined to the folder text, again without a separator, giving ...\scansscans;
    // inside.dcm is not reached.
    EXPECT_EQ(listed(folder), std::vector<std::wstring>{folder + L"scans"});
}

TEST(ListDirectory, AFolderThatCannotBeSearchedListsNothingAndSaysWhy) {
    test::TempDir dir;
    test::writeFile(dir / "file.dcm", "x");
    std::filesystem::create_directory(dir / "empty");
    const struct {
        std::wstring folder;
        ListingFailure failure;
    } kCases[] = {
        {(dir / "missing").wstring() + L"\\", ListingFailure::kMissing},
        {(dir / "missing").wstring() + L"\\deeper\\", ListingFailure::kMissing},
        {(dir / "file.dcm").wstring() + L"\\", ListingFailure::kNotAFolder},
        // Listed, and nothing in it matches: no failure.
        {(dir / "empty").wstring() + L"\\", ListingFailure::kNone},
        {dir.path().wstring() + L"\\zz", ListingFailure::kNone},
    };
    for (const auto& c : kCases) {
        std::vector<std::filesystem::path> paths;
        const FolderListing listing = listDirectory(c.folder, L"*.*", paths);
        EXPECT_EQ(listing.failure, c.failure) << std::filesystem::path(c.folder).string();
        EXPECT_TRUE(paths.empty());
    }
}

TEST(ListDirectory, AppendsToWhatIsListedAlready) {
    test::TempDir dir;
    test::writeFile(dir / "a", "x");
    std::vector<std::filesystem::path> paths = {L"earlier"};
    listDirectory(dir.path().wstring() + L"\\", L"*.*", paths);
    // Asserted rather than expected, since front() on an empty vector is undefined.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.front(), std::filesystem::path(L"earlier"));
}

}  // namespace
}  // namespace pelorin
