#include <windows.h>

#include <memory>
#include <string_view>

#include "platform/folder_listing.h"

namespace pelorin {

namespace {

struct SearchCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// Opens what `path` names, following links (junctions and symbolic links alike), only to ask
// about it: no access to the contents, and other processes may do anything meanwhile.
std::unique_ptr<void, HandleCloser> openToExamine(const std::filesystem::path& path) {
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return std::unique_ptr<void, HandleCloser>(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// A link's search entry describes the link; what it points to decides, as on POSIX.
void describeTarget(const std::filesystem::path& path, ListedEntry& listed) {
    listed.kind = EntryKind::kOther;
    const auto handle = openToExamine(path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) {
        return;
    }
    listed.kind =
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kFile;
}

}  // namespace

// No folder is held on Windows: a handle made here would never have been given one.
FolderHandle::~FolderHandle() = default;

ListingResult listFolderEntries(const std::filesystem::path& folder,
                                std::vector<ListedEntry>& entries, HeldFolder* held) {
    if (held != nullptr) {
        held->reset();
    }
    const std::filesystem::path search = folder / L"*";
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileExW(search.c_str(), FindExInfoBasic, &entry,
                                          FindExSearchNameMatch, nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) {
        // A drive's root holds no "." or "..": an empty one finds nothing at all.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? ListingResult::kListed
                                                      : ListingResult::kCannotOpen;
    }
    std::unique_ptr<void, SearchCloser> searchHandle(first);
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        ListedEntry listed;
        listed.name = NativeText(name);
        listed.isMarkedHidden = (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            describeTarget(folder / listed.name, listed);
        } else {
            listed.kind = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder
                                                                              : EntryKind::kFile;
        }
        entries.push_back(std::move(listed));
    } while (FindNextFileW(first, &entry));
    return GetLastError() == ERROR_NO_MORE_FILES ? ListingResult::kListed
                                                 : ListingResult::kBrokenOff;
}

// Never reached: no folder is held on Windows (openFolder gives none).
ListingResult listFolderEntries(const FolderHandle&, std::vector<ListedEntry>&) {
    return ListingResult::kCannotOpen;
}

HeldFolder openFolder(const FolderHandle*, const std::filesystem::path&, const NativeText&) {
    return nullptr;
}

std::optional<FolderIdentity> folderIdentity(const FolderHandle&) {
    return std::nullopt;
}

std::optional<FolderIdentity> folderIdentity(const std::filesystem::path& folder) {
    const auto handle = openToExamine(folder);
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle || !GetFileInformationByHandle(handle.get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace pelorin
