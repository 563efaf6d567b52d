#include "batch/tree_warnings_once.h"

namespace pelorin {

void TreeWarningsOnce::treeWarning(const std::string& text) {
    {
        const std::lock_guard lock(mutex_);
        if (!told_.insert(text).second) {
            return;
        }
    }
    // Told outside the lock: the host takes its own, and may be slow to write.
    host_.treeWarning(text);
}

}  // namespace pelorin
