#include "output/slice_copier.h"

#include <atomic>

#include "platform/copy_policy.h"

namespace pelorin {

namespace {

std::atomic<CopyPath> chosenPath{copiesInParallelByDefault() ? CopyPath::Parallel
                                                             : CopyPath::Portable};

}  // namespace

CopyPath copyPath() {
    return chosenPath.load();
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
