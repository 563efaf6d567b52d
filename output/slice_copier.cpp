/*
 * Picks the copier a writer gets from a per-thread choice laid over a process-wide one; the pick
 * is made when the copier is created, so a later change reaches only later copiers.
 */
#include "output/slice_copier.h"

#include <atomic>

#include "platform/copy_policy.h"

namespace pelorin {

namespace {

std::atomic<CopyPath> chosenPath{copiesInParallelByDefault() ? CopyPath::Parallel
                                                             : CopyPath::Portable};
thread_local std::optional<CopyPath> threadPath;

}  // namespace

CopyPath copyPath() {
    return threadPath ? *threadPath : chosenPath.load();
}

// Saved even for an empty path, as the destructor restores it regardless. Nested objects must end
// in reverse order, on the thread that made them.
ThreadCopyPath::ThreadCopyPath(std::optional<CopyPath> path) : before_(threadPath) {
    if (path) {
        threadPath = path;
    }
}

ThreadCopyPath::~ThreadCopyPath() {
    threadPath = before_;
}

void setCopyPath(CopyPath path) {
    chosenPath.store(path);
}

std::unique_ptr<SliceCopier> makeSliceCopier(std::uint64_t blockBytes, std::uint64_t sampleBytes,
                                             const ModalityRescale* rescale) {
    constexpr std::uint64_t kChunk = SliceBlockReader::kDefaultChunkLimit;
    return copyPath() == CopyPath::Parallel
               ? makeParallelCopier(blockBytes, sampleBytes, kChunk, rescale)
               : makePortableCopier(blockBytes, sampleBytes, kChunk, rescale);
}

}  // namespace pelorin
