/*
 * Keeps a per-thread worker limit that nested scoped objects set and put back.
 */
#include "output/copy_workers.h"

namespace pelorin {

namespace {

thread_local std::optional<std::size_t> threadWorkers;

}  // namespace

ThreadCopyWorkers::ThreadCopyWorkers(std::optional<std::size_t> workers) : before_(threadWorkers) {
    if (workers) {
        threadWorkers = workers;
    }
}

ThreadCopyWorkers::~ThreadCopyWorkers() {
    // Destroy on the constructing thread, in reverse order, or the wrong limit is restored.
    threadWorkers = before_;
}

std::size_t mostCopyWorkers(std::size_t usual) {
    return threadWorkers.value_or(usual);
}

}  // namespace pelorin
