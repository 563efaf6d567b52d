#include "platform/input_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/final_path.h"

namespace pelorin {

namespace {

// A folder opened here and closed when this goes.
class OwnDescriptor {
  public:
    OwnDescriptor() = default;
    ~OwnDescriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OwnDescriptor(const OwnDescriptor&) = delete;
    OwnDescriptor& operator=(const OwnDescriptor&) = delete;

    int get() const { return descriptor_; }
    void reset(int descriptor) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = descriptor;
    }

  private:
    int descriptor_ = -1;
};

// The folder of `path`, a path longer than the system looks up whole, opened name by name from
// the root or the working folder into `folder`; returns the file's name within it, or null where a
// folder on the way cannot be opened.
const char* openFolderOfLongPath(const NativeText& path, OwnDescriptor& folder) {
    const std::size_t last = path.find_last_of('/');
    if (last == NativeText::npos) {
        return nullptr;
    }
    int at = AT_FDCWD;
    std::size_t from = 0;
    if (path.front() == '/') {
        folder.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        at = folder.get();
        from = 1;
    }
    while (at != -1 && from < last) {
        const std::size_t end = path.find('/', from);
        if (end > from) {
            const NativeText name = path.substr(from, end - from);
            folder.reset(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            at = folder.get();
        }
        from = end + 1;
    }
    if (at == AT_FDCWD) {
        folder.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return folder.get() >= 0 ? path.c_str() + last + 1 : nullptr;
}

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

NativeText realPathOf(const NativeText& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? NativeText(resolved.get()) : NativeText();
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : InputFile(path.native(), KnownEntry::kUnknown) {}

InputFile::InputFile(const NativeText& path, KnownEntry known)
    : InputFile(nullptr, path, path.size(), known) {}

InputFile::InputFile(const FolderHandle* folder, const NativeText& path, std::size_t nameLength,
                     KnownEntry known) {
    // Only regular files are opened: some devices act on being opened (a tape rewinds, a line
    // rises), and opening a named pipe waits for a writer that never comes. An entry of unknown
    // type is examined first; one that a listing has just found to be a regular file is not
    // examined again. O_NONBLOCK keeps the open from waiting should the entry have become a pipe
    // since; the type is checked again on the descriptor, so nothing swapped in between is read.
    // On a regular file O_NONBLOCK changes nothing about reads, so it stays set.
    struct stat info {};
    // Where the folder is held, by the name in it; the name ends the path, as its terminator does.
    const bool isInFolder = folder != nullptr && nameLength <= path.size();
    int at = isInFolder ? folder->descriptor() : AT_FDCWD;
    const char* name = isInFolder ? path.c_str() + (path.size() - nameLength) : path.c_str();
    // A path too long to be looked up whole is followed name by name, so that a slice deep in a
    // tree is read later as the walk read it.
    OwnDescriptor longPathFolder;
    if (!isInFolder && path.size() >= PATH_MAX) {
        name = openFolderOfLongPath(path, longPathFolder);
        if (name == nullptr) {
            return;
        }
        at = longPathFolder.get();
    }
    if (known == KnownEntry::kUnknown) {
        if (::fstatat(at, name, &info, 0) != 0) {
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            openFailure_ = OpenFailure::kNotRegular;
            return;
        }
    }
    const int fd = ::openat(at, name, kReadFlags);
    if (fd < 0) {
        return;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        openFailure_ = OpenFailure::kNotRegular;
        return;
    }
    adopt(fd, static_cast<std::uint64_t>(info.st_size),
          std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec);
}

InputFile::InputFile(const TreeRoot& root, const NativeText& path) : InputFile(root, path, true) {}

InputFile::InputFile(const TreeRoot& root, const NativeText& path, bool mayBeLink) {
    // The file by its name in its folder, held where the root found it inside the tree; by its
    // whole path where the folder cannot be held, and then the open file's own place decides.
    const std::size_t slash = path.rfind('/');
    const NativeText folder = slash == NativeText::npos ? NativeText(".")
                              : slash == 0              ? NativeText("/")
                                                        : path.substr(0, slash);
    HeldFolder held;
    const FolderPlace place = root.holdFolder(folder, held);
    if (place == FolderPlace::kOutside) {
        openFailure_ = OpenFailure::kOutsideTree;
        return;
    }
    const bool isHeld = place == FolderPlace::kInside;
    const int at = isHeld ? held->descriptor() : AT_FDCWD;
    const char* name =
        isHeld ? path.c_str() + (slash == NativeText::npos ? 0 : slash + 1) : path.c_str();
    // The entry itself, a link not followed: only a regular file is opened, as above.
    struct stat info {};
    if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    if (S_ISLNK(info.st_mode) && mayBeLink) {
        // A link, as the walk follows them: taken where it leads to a file inside the tree,
        // which is then opened as any other, and must be no link itself.
        const NativeText target = realPathOf(path);
        if (!target.empty() && !root.holds(target)) {
            openFailure_ = OpenFailure::kOutsideTree;
            return;
        }
        if (!target.empty()) {
            InputFile opened(root, target, false);
            std::swap(descriptor_, opened.descriptor_);
            size_ = opened.size_;
            modifiedNanoseconds_ = opened.modifiedNanoseconds_;
            isOpen_ = opened.isOpen_;
            openFailure_ = opened.openFailure_;
        }
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        openFailure_ = OpenFailure::kNotRegular;
        return;
    }
    // O_NOFOLLOW: a link put in the file's place since is not followed but fails the open.
    const int fd = ::openat(at, name, kReadFlags | O_NOFOLLOW);
    if (fd < 0) {
        return;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        openFailure_ = OpenFailure::kNotRegular;
        return;
    }
    if (!isHeld && !root.holds(finalPathOf(fd, path))) {
        ::close(fd);
        openFailure_ = OpenFailure::kOutsideTree;
        return;
    }
    adopt(fd, static_cast<std::uint64_t>(info.st_size),
          std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec);
}

void InputFile::adopt(int descriptor, std::uint64_t size, std::int64_t modifiedNanoseconds) {
    descriptor_ = descriptor;
    size_ = size;
    modifiedNanoseconds_ = modifiedNanoseconds;
    isOpen_ = true;
    openFailure_ = OpenFailure::kNone;
}

InputFile::~InputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::size_t InputFile::readAt(std::uint64_t offset, char* dst, std::size_t n) {
    std::size_t total = 0;
    while (isOpen_ && total < n) {
        const ssize_t got =
            ::pread(descriptor_, dst + total, n - total, static_cast<off_t>(offset + total));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            hasFailed_ = true;
            break;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

std::size_t openFilesAllowed() {
    const long allowed = ::sysconf(_SC_OPEN_MAX);
    return allowed > 0 ? static_cast<std::size_t>(allowed) : 1;
}

void reserveOpenFiles(std::size_t count) {
    const std::size_t room = std::min(count, openFilesAllowed());
    if (room < 2) {
        return;
    }
    // A descriptor numbered room - 1 makes the table hold room; closing it keeps the table.
    const int any = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (any < 0) {
        return;
    }
    const int last = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(room - 1));
    if (last >= 0) {
        ::close(last);
    }
    ::close(any);
}

}  // namespace pelorin
