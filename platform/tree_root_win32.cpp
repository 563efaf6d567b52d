#include "platform/tree_root.h"

#include <windows.h>

#include "platform/final_path.h"

namespace pelorin {

TreeRoot::TreeRoot(const std::filesystem::path& root) : given_(root.native()) {
    // Opened only to be named: a folder needs FILE_FLAG_BACKUP_SEMANTICS, and links are followed.
    const HANDLE handle = CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        realPath_ = finalPathOf(handle);
    }
    CloseHandle(handle);
}

bool TreeRoot::holds(NativeTextView realPath) const {
    if (realPath_.empty()) {
        return false;
    }
    // A drive's root ("\\?\C:\") is the one final path that ends in its separator.
    const NativeTextView root(realPath_);
    const std::size_t prefix = root.back() == L'\\' ? root.size() : root.size() + 1;
    if (realPath.size() <= prefix || realPath[prefix - 1] != L'\\') {
        return false;
    }
    // Names differ in case only as the file system lets them, which NTFS does not.
    return CompareStringOrdinal(realPath.data(), static_cast<int>(root.size()), root.data(),
                                static_cast<int>(root.size()), TRUE) == CSTR_EQUAL;
}

// No folder is held on Windows (listFolderEntries): each file's final path is checked instead.
FolderPlace TreeRoot::holdFolder(const NativeText&, HeldFolder& held) const {
    held.reset();
    return FolderPlace::kCannotOpen;
}

}  // namespace pelorin
