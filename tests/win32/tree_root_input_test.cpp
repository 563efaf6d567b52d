// Opening a slice file below a tree's root on Windows: a file of the tree opens as any file does;
// a link, to a file or as a folder on the way, opens only where it leads inside the root.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/input_file.h"
#include "platform/tree_root.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// One argument of a command line, as the C runtime splits it.
std::wstring quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// Makes `link` a link to `target`: a symbolic link where Windows lets this user make one; under
// Wine, which makes none, a Unix link. False when neither can be made.
bool makeLink(const fs::path& target, const fs::path& link, bool isFolder) {
    const auto isLink = [&] {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    const DWORD flags = (isFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && isLink()) {
        return true;
    }
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) {
        return false;
    }
    const auto unixText = [&](const fs::path& path) {
        // The Unix name's bytes are UTF-8, whatever the code page.
        char* name = unixName(path.c_str());
        std::wstring text;
        if (name != nullptr) {
            const int units = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
            text.resize(static_cast<std::size_t>(units > 0 ? units : 1));
            MultiByteToWideChar(CP_UTF8, 0, name, -1, text.data(), units);
            text.pop_back();  // the closing zero
        }
        HeapFree(GetProcessHeap(), 0, name);
        return text;
    };
    std::wstring commandLine =
        L"/bin/ln -s " + quoted(unixText(target)) + L" " + quoted(unixText(link));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine may tell a Unix process ended before it did. It shows a Unix link to a folder as a
    // reparse point, one to a file as the file.
    const auto isThere = [&] {
        return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    for (int wait = 0; wait < 100 && !isThere(); ++wait) {
        Sleep(50);
    }
    return isThere();
}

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
        if (!makeLink(link.target, root / link.link, link.isFolder)) {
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
