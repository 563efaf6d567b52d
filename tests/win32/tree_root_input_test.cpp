// Opening a slice file below a tree's root on Windows: a file of the tree opens as any file does;
// a link, to a file or as a folder on the way, opens only where it leads inside the root.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/input_file.h"
#include "platform/tree_root.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/link_making.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

TEST(TreeRootInput, OpensWhatLiesInsideTheRootAndRefusesLinksOutOfIt) {
    test::TempDir dir;
    const fs::path root = dir / "tree";
    fs::create_directories(root / L"検査");
    fs::create_directories(root / "kept");
    fs::create_directories(dir / "outside");
    test::writeFile(root / L"検査" / "a.dcm", "slice bytes");
    test::writeFile(root / "kept" / "b.dcm", "kept bytes");
    test::writeFile(dir / "outside" / "secret.txt", "private");
    const struct {
        const wchar_t* link;  // below the root
        fs::path target;
        bool isFolder;
    } kLinks[] = {
        {L"out.dcm", dir / "outside" / "secret.txt", false},
        {L"outfolder", dir / "outside", true},
        {L"in.dcm", root / "kept" / "b.dcm", false},
        {L"infolder", root / "kept", true},
    };
    for (const auto& link : kLinks) {
        if (!test::makeLink(link.target, root / link.link, link.isFolder)) {
            GTEST_SKIP() << "no link can be made here: neither a symbolic link nor a Unix link";
        }
    }

    const TreeRoot tree(root);
    ASSERT_FALSE(tree.realPath().empty());
    const struct {
        fs::path file;
        OpenFailure failure;
        std::string bytes;
    } kCases[] = {
        {root / L"検査" / "a.dcm", OpenFailure::kNone, "slice bytes"},
        {root / "in.dcm", OpenFailure::kNone, "kept bytes"},
        {root / "infolder" / "b.dcm", OpenFailure::kNone, "kept bytes"},
        {root / "out.dcm", OpenFailure::kOutsideTree, ""},
        {root / "outfolder" / "secret.txt", OpenFailure::kOutsideTree, ""},
        {root / "missing.dcm", OpenFailure::kCannotOpen, ""},
        {root / "kept", OpenFailure::kNotRegular, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file.string());
        InputFile file(tree, c.file.native());
        EXPECT_EQ(file.openFailure(), c.failure);
        ASSERT_EQ(file.isOpen(), c.failure == OpenFailure::kNone);
        if (file.isOpen()) {
            std::string bytes(c.bytes.size() + 4, '\0');
            bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
            EXPECT_EQ(bytes, c.bytes);
            // The size and last write of the file as any opening of it tells them.
            InputFile plain(c.file);
            EXPECT_EQ(file.size(), plain.size());
            EXPECT_EQ(file.modifiedNanoseconds(), plain.modifiedNanoseconds());
        }
    }
    // The links go first, so that removing the folder enters none of them.
    for (const auto& link : kLinks) {
        const fs::path path = root / link.link;
        EXPECT_TRUE(link.isFolder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()))
            << path.string();
    }
}

}  // namespace
}  // namespace pelorin
