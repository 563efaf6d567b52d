#include "platform/tree_root.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "platform/final_path.h"

namespace pelorin {

namespace {

// The folder `relative` below the open folder `at`, entered name by name without following a
// link: what is found so lies inside `at`, however long its path. -1 where a name on the way is
// a link, "..", or no folder that can be opened.
int openBelow(int at, NativeTextView relative) {
    int folder = ::dup(at);
    while (folder >= 0 && !relative.empty()) {
        const std::size_t slash = relative.find('/');
        const NativeText name(relative.substr(0, slash));
        relative.remove_prefix(slash == NativeTextView::npos ? relative.size() : slash + 1);
        if (name.empty() || name == ".") {
            continue;
        }
        const int next = name == ".." ? -1
                                      : ::openat(folder, name.c_str(),
                                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    return folder;
}

}  // namespace

TreeRoot::TreeRoot(const std::filesystem::path& root) : given_(root.native()) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(root.c_str(), nullptr),
                                                               &std::free);
    if (resolved) {
        realPath_ = resolved.get();
    }
}

bool TreeRoot::holds(NativeTextView realPath) const {
    if (realPath_.empty()) {
        return false;
    }
    // "/" is the one real path that ends in its separator.
    const NativeTextView root(realPath_);
    const std::size_t prefix = root.back() == '/' ? root.size() : root.size() + 1;
    return realPath.size() > prefix && realPath.starts_with(root) && realPath[prefix - 1] == '/';
}

FolderPlace TreeRoot::holdFolder(const NativeText& folder, HeldFolder& held) const {
    {
        const std::lock_guard lock(mutex_);
        for (const Held& entry : held_) {
            if (entry.folder == folder) {
                held = entry.handle;
                return FolderPlace::kInside;
            }
        }
    }
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENAMETOOLONG) {
        // Too long a path to be looked up whole, as a deep tree's folders are: entered from the
        // root name by name, links not followed, it lies inside the root by the way it was found.
        descriptor = openDeepFolder(folder);
        if (descriptor < 0) {
            return FolderPlace::kCannotOpen;
        }
        held = std::make_shared<const FolderHandle>(descriptor);
        remember(folder, held);
        return FolderPlace::kInside;
    }
    if (descriptor < 0) {
        return FolderPlace::kCannotOpen;
    }
    auto handle = std::make_shared<const FolderHandle>(descriptor);
    const NativeText real = finalPathOf(descriptor, folder);
    if (real.empty()) {
        return FolderPlace::kCannotOpen;
    }
    if (real != realPath_ && !holds(real)) {
        return FolderPlace::kOutside;
    }
    held = handle;
    remember(folder, std::move(handle));
    return FolderPlace::kInside;
}

int TreeRoot::openDeepFolder(const NativeText& folder) const {
    const NativeTextView path(folder);
    const NativeTextView given(given_);
    if (given.empty() || !path.starts_with(given) ||
        (path.size() > given.size() && path[given.size()] != '/' && given.back() != '/')) {
        return -1;
    }
    const int root = ::open(realPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        return -1;
    }
    const int found = openBelow(root, path.substr(given.size()));
    ::close(root);
    return found;
}

void TreeRoot::remember(const NativeText& folder, HeldFolder handle) const {
    const std::lock_guard lock(mutex_);
    if (held_.size() < kHeldFolders) {
        held_.push_back({folder, std::move(handle)});
    } else {
        held_[nextReplaced_] = {folder, std::move(handle)};
        nextReplaced_ = (nextReplaced_ + 1) % kHeldFolders;
    }
}

}  // namespace pelorin
