/*
 * Picks the copier by thread: an override set on the calling thread wins over the platform's
 * default. The choice is read when a copier is made, so a ThreadCopyPath must already be alive by
 * then.
 */
#include "output/slice_copier.h"

#include "platform/copy_policy.h"

namespace pelorin {

namespace {

const CopyPath defaultPath = copiesInParallelByDefault() ? CopyPath::Parallel : CopyPath::Portable;
thread_local std::optional<CopyPath> threadPath;

}  // namespace

CopyPath copyPath() {
    return threadPath ? *threadPath : defaultPath;
}

// before_ takes the old value before the body changes it, so nested overrides unwind to the outer
// one.
ThreadCopyPath::ThreadCopyPath(std::optional<CopyPath> path) : before_(threadPath) {
    if (path) {
        threadPath = path;
    }
}

ThreadCopyPath::~ThreadCopyPath() {
    threadPath = before_;
}

std::unique_ptr<SliceCopier> makeSliceCopier(std::uint64_t blockBytes, std::uint64_t sampleBytes,
                                             const ModalityRescale* rescale) {
    constexpr std::uint64_t kChunk = SliceBlockReader::kDefaultChunkLimit;
    return copyPath() == CopyPath::Parallel
               ? makeParallelCopier(blockBytes, sampleBytes, kChunk, rescale)
               : makePortableCopier(blockBytes, sampleBytes, kChunk, rescale);
}

}  // namespace pelorin
