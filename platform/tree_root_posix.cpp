#include "platform/tree_root.h"

#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "platform/final_path.h"

namespace pelorin {

TreeRoot::TreeRoot(const std::filesystem::path& root) {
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
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const std::lock_guard lock(mutex_);
    if (held_.size() < kHeldFolders) {
        held_.push_back({folder, std::move(handle)});
    } else {
        held_[nextReplaced_] = {folder, std::move(handle)};
        nextReplaced_ = (nextReplaced_ + 1) % kHeldFolders;
    }
    return FolderPlace::kInside;
}

}  // namespace pelorin
