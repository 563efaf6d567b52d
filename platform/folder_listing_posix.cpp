#include <cerrno>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_listing.h"

namespace pelorin {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

EntryKind kindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        return EntryKind::kFile;
    }
    return S_ISDIR(info.st_mode) ? EntryKind::kFolder : EntryKind::kOther;
}

// Appends the entries of the open `directory`, and with `held`, holds its folder.
ListingResult listOpenDirectory(DIR* directory, std::vector<ListedEntry>& entries,
                                HeldFolder* held) {
    const int descriptor = ::dirfd(directory);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            const ListingResult result =
                errno == 0 ? ListingResult::kListed : ListingResult::kBrokenOff;
            if (held != nullptr) {
                // A folder that cannot be held leaves its files to be opened by their paths.
                const int kept = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
                *held = kept >= 0 ? std::make_shared<const FolderHandle>(kept) : nullptr;
            }
            return result;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        ListedEntry listed;
        listed.name = NativeText(name);
        // The listing's own type where it tells one; a link is followed, and what it points to
        // decides. One that points nowhere (or into a loop of links) cannot be examined and is
        // neither file nor folder.
        if (entry->d_type == DT_REG) {
            listed.kind = EntryKind::kFile;
        } else if (entry->d_type == DT_DIR) {
            listed.kind = EntryKind::kFolder;
        } else if (struct stat info{}; ::fstatat(descriptor, entry->d_name, &info, 0) == 0) {
            listed.kind = kindOf(info);
        }
        entries.push_back(std::move(listed));
    }
}

}  // namespace

FolderHandle::~FolderHandle() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

ListingResult listFolderEntries(const std::filesystem::path& folder,
                                std::vector<ListedEntry>& entries, HeldFolder* held) {
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory) {
        return ListingResult::kCannotOpen;
    }
    return listOpenDirectory(directory.get(), entries, held);
}

ListingResult listFolderEntries(const FolderHandle& folder, std::vector<ListedEntry>& entries) {
    // A descriptor of its own for the listing, which takes it over; the folder was opened just
    // now, so the listing reads from its start. (The held one is only ever a base for names.)
    const int own = ::fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return ListingResult::kCannotOpen;
    }
    std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(own));
    if (!directory) {
        ::close(own);
        return ListingResult::kCannotOpen;
    }
    return listOpenDirectory(directory.get(), entries, nullptr);
}

HeldFolder openFolder(const FolderHandle* parent, const std::filesystem::path& path,
                      const NativeText& name) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const int descriptor = parent != nullptr ? ::openat(parent->descriptor(), name.c_str(), kFlags)
                                             : ::open(path.c_str(), kFlags);
    return descriptor >= 0 ? std::make_shared<const FolderHandle>(descriptor) : nullptr;
}

std::optional<FolderIdentity> folderIdentity(const FolderHandle& folder) {
    struct stat info {};
    if (::fstat(folder.descriptor(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FolderIdentity> folderIdentity(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace pelorin
