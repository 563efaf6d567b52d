#include "platform/tree_root.h"

#include <cstdlib>
#include <memory>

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

}  // namespace pelorin
