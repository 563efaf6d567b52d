/*
 * Carries out the tree's operations relative to open folder descriptors, so that a folder swapped
 * for a link midway cannot lead them elsewhere. An operation splits its path, has Walker enter the
 * folders one by one from the tree's descriptor, and then acts on the last name with an *at call
 * that does not follow a link there. The tree's descriptor is only borrowed on the way, while the
 * folders entered below it are closed as soon as they are no longer needed. Nothing is changed in
 * the tree object after construction, so threads share no state but the folder itself.
 */
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/output_tree.h"
#include "platform/path_bytes.h"
#include "platform/system_error_text.h"

namespace pelorin {

namespace {

// A descriptor closed when it goes; -1 for none. `borrowed` ones (the tree's own) stay open.
class Descriptor {
  public:
    Descriptor() = default;
    Descriptor(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
    // The source is left with -1, so its destructor closes nothing although owned_ stays as it
    // was.
    Descriptor(Descriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)), owned_(other.owned_) {}
    // The swap hands the old descriptor to `other`, which closes it when it goes if it was owned.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        std::swap(owned_, other.owned_);
        return *this;
    }
    ~Descriptor() {
        if (owned_ && descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    int get() const { return descriptor_; }

  private:
    int descriptor_ = -1;
    bool owned_ = false;
};

// O_NOFOLLOW guards only the last name of a path, so `name` must be a single name; a longer path
// could pass through a link further up.
int openFolderAt(int at, const std::string& name) {
    int descriptor = -1;
    do {
        descriptor = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The text of the path made of the first `count` names, below the tree's folder.
std::string partOf(const std::vector<std::string_view>& names, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i == 0 ? "" : "/") + std::string(names[i]);
    }
    return text;
}

// What the names of a path lead through: the folder of its last name, entered from the tree's.
struct Place {
    Descriptor folder;
    std::string leaf;
};

// Keeps a reference to the tree and its bare descriptor, so it must not outlive the tree.
class Walker {
  public:
    Walker(const OutputTree& tree, int root) : tree_(tree), root_(root) {}

    // The folder made of the first `count` names, each entered without following a link, made
    // where missing when `make`.
    Descriptor enter(const std::vector<std::string_view>& names, std::size_t count,
                     bool make) const {
        // With `count` 0 this borrowed root is the result, and the tree keeps it open.
        Descriptor current(root_, false);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name(names[i]);
            int next = openFolderAt(current.get(), name);
            if (next < 0 && errno == ENOENT && make) {
                // EEXIST is no failure: another thread may have made the folder since the open
                // above. Whatever now has the name, even a link, is judged by opening it again.
                if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                    throw OutputWriteError(tree_.pathOf(partOf(names, i + 1)),
                                           systemErrorText(errno));
                }
                next = openFolderAt(current.get(), name);
            }
            if (next < 0) {
                // Saved before fstatat can overwrite it. The errno of the open does not reliably
                // tell a link from a plain file, so the entry itself is examined to choose the
                // reason.
                const int error = errno;
                struct stat info {};
                const bool isThere =
                    ::fstatat(current.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
                const std::filesystem::path path = tree_.pathOf(partOf(names, i + 1));
                if (isThere && S_ISLNK(info.st_mode)) {
                    throw OutputTreeRefusal(path, "a link");
                }
                if (isThere && !S_ISDIR(info.st_mode)) {
                    throw OutputTreeRefusal(path, "not a folder");
                }
                throw OutputWriteError(path, systemErrorText(error));
            }
            // The temporary takes over the previous folder and closes it, unless that was the
            // borrowed root. At most two folders of a path are open at a time, however deep it is.
            current = Descriptor(next, true);
        }
        return current;
    }

    // For "a/b/c" it enters a and then b and returns b's descriptor with the leaf "c". The leaf is
    // not looked at: it may be missing, a link or a folder, and the caller's own call has to deal
    // with that.
    Place placeOf(std::string_view relative, bool make = false) const {
        const std::vector<std::string_view> names = outputTreeNames(tree_.folder(), relative);
        return {enter(names, names.size() - 1, make), std::string(names.back())};
    }

  private:
    const OutputTree& tree_;
    int root_;
};

void removeBelow(int parent, const char* name) noexcept {
    struct stat info {};
    // The entry itself is examined, so a link to a folder is not taken for a folder and goes to
    // the plain unlink at the end.
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        const int descriptor = openFolderAt(parent, name);
        if (descriptor >= 0) {
            // From here the listing owns the descriptor: it stays valid for the children below,
            // and closedir closes it, so there is no separate close. Each level of nesting keeps
            // one folder open.
            DIR* listing = ::fdopendir(descriptor);
            if (listing == nullptr) {
                ::close(descriptor);
                return;
            }
            while (const dirent* entry = ::readdir(listing)) {
                const std::string_view child = entry->d_name;
                if (child != "." && child != "..") {
                    removeBelow(descriptor, entry->d_name);
                }
            }
            ::closedir(listing);
        }
        ::unlinkat(parent, name, AT_REMOVEDIR);
        return;
    }
    ::unlinkat(parent, name, 0);
}

}  // namespace

OutputTree::OutputTree(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    // The error is kept, not thrown, because only the open decides whether the folder can be used.
    // It is reported if the open fails too, as it is then the earlier cause.
    std::filesystem::create_directories(folder_, error);
    do {
        descriptor_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) {
        throw OutputWriteError(folder_, error ? error.message() : systemErrorText(errno));
    }
}

// No check for -1 is needed: the constructor throws when it has no descriptor, and then this does
// not run.
OutputTree::~OutputTree() {
    ::close(descriptor_);
}

void OutputTree::makeFolders(std::string_view relative) const {
    const std::vector<std::string_view> names = outputTreeNames(folder_, relative);
    // Entering with `make` does the work; the descriptor returned is dropped and closed at once.
    Walker(*this, descriptor_).enter(names, names.size(), true);
}

std::unique_ptr<OutputFile> OutputTree::createNew(std::string_view relative) const {
    // `place` keeps the folder open until the file is created in it, even if the folder is renamed
    // meanwhile.
    const Place place = Walker(*this, descriptor_).placeOf(relative);
    int descriptor = -1;
    do {
        // O_EXCL fails on a link of that name, wherever it leads; O_NOFOLLOW says so once more.
        descriptor = ::openat(place.folder.get(), place.leaf.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (errno == EEXIST) {
            return nullptr;
        }
        throw OutputWriteError(pathOf(relative), systemErrorText(errno));
    }
    // The descriptor passes to the OutputFile; the path goes along only for its messages.
    return OutputFile::adopt(pathOf(relative), descriptor);
}

void OutputTree::replace(std::string_view from, std::string_view to) const {
    // Both folders are entered before anything is renamed, so a refused target leaves the source
    // as it was.
    const Walker walker(*this, descriptor_);
    const Place source = walker.placeOf(from);
    const Place target = walker.placeOf(to);
    if (::renameat(source.folder.get(), source.leaf.c_str(), target.folder.get(),
                   target.leaf.c_str()) != 0) {
        throw OutputWriteError(pathOf(to), systemErrorText(errno));
    }
}

void OutputTree::replaceEach(std::string_view from, std::string_view to,
                             const std::vector<std::string>& leaves) const {
    const Walker walker(*this, descriptor_);
    const std::vector<std::string_view> fromNames = outputTreeFolderNames(folder_, from);
    const std::vector<std::string_view> toNames = outputTreeFolderNames(folder_, to);
    const Descriptor source = walker.enter(fromNames, fromNames.size(), false);
    const Descriptor target = walker.enter(toNames, toNames.size(), false);
    // Leaves are renamed one by one; when one fails, those before it keep their new place.
    for (const std::string& leaf : leaves) {
        const std::string path = to.empty() ? leaf : std::string(to) + "/" + leaf;
        // renameat would follow links in the folders of a longer name. "a/b" splits into two names
        // and is refused here, while "" and ".." are already refused inside outputTreeNames.
        if (outputTreeNames(folder_, leaf).size() != 1) {
            throw OutputTreeRefusal(pathOf(path), "not a path below the output folder");
        }
        if (::renameat(source.get(), leaf.c_str(), target.get(), leaf.c_str()) != 0) {
            throw OutputWriteError(pathOf(path), systemErrorText(errno));
        }
    }
}

NewLink OutputTree::linkNew(std::string_view from, std::string_view to) const {
    const Walker walker(*this, descriptor_);
    const Place source = walker.placeOf(from);
    const Place target = walker.placeOf(to);
    // Without AT_SYMLINK_FOLLOW: `from` itself gets the name, were it a link.
    if (::linkat(source.folder.get(), source.leaf.c_str(), target.folder.get(), target.leaf.c_str(),
                 0) == 0) {
        return NewLink::kLinked;
    }
    const int error = errno;
    if (error == EEXIST) {
        return NewLink::kTaken;
    }
    // A file system without hard links answers with one of these, which is an outcome to report
    // and not a failure to throw.
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
        return NewLink::kNoLinks;
    }
    throw OutputWriteError(pathOf(to), systemErrorText(error));
}

bool OutputTree::remove(std::string_view relative) const {
    const Place place = Walker(*this, descriptor_).placeOf(relative);
    // Without AT_REMOVEDIR a folder is not removed: the call fails and the error is thrown.
    if (::unlinkat(place.folder.get(), place.leaf.c_str(), 0) == 0) {
        return true;
    }
    if (errno == ENOENT) {
        return false;
    }
    throw OutputWriteError(pathOf(relative), systemErrorText(errno));
}

void OutputTree::removeAll(std::string_view relative) const noexcept {
    try {
        // An empty path is refused by placeOf, so the output folder itself cannot be removed this
        // way.
        const Place place = Walker(*this, descriptor_).placeOf(relative);
        removeBelow(place.folder.get(), place.leaf.c_str());
    } catch (const std::exception&) {
        // A folder on the way that is a link or gone: nothing of this tree to remove there.
    }
}

std::optional<FileStatus> OutputTree::status(std::string_view relative) const {
    try {
        const Place place = Walker(*this, descriptor_).placeOf(relative);
        struct stat info {};
        if (::fstatat(place.folder.get(), place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        // The time is in nanoseconds since the epoch: 2 s and 5 ns give 2000000005. The seconds
        // are widened first, so the product does not overflow where time_t has 32 bits.
        return FileStatus{static_cast<std::uint64_t>(info.st_size),
                          std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> OutputTree::names(std::string_view relative) const {
    std::vector<std::string> found;
    try {
        std::vector<std::string_view> path;
        // "" leaves `path` empty, so enter returns the tree's own folder.
        if (!relative.empty()) {
            path = outputTreeNames(folder_, relative);
        }
        const Descriptor folder = Walker(*this, descriptor_).enter(path, path.size(), false);
        // The listing takes a descriptor of its own, as it closes it.
        const int listed = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Opening "." anew, unlike dup, also gives the listing its own read position, so threads
        // that list the output folder at once do not take entries from each other.
        DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (listing == nullptr) {
            if (listed >= 0) {
                ::close(listed);
            }
            return found;
        }
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                found.emplace_back(name);
            }
        }
        ::closedir(listing);
    } catch (const std::exception&) {
        // An exception midway gives no names at all, so a list cut short by it is not taken for
        // the whole.
        found.clear();
    }
    return found;
}

}  // namespace pelorin
