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

std::unique_ptr<SliceCopier> makeSliceCopier(std::uint64_t blockBytes, std::uint64_t sampleBytes) {
    return copyPath() == CopyPath::Parallel ? makeParallelCopier(blockBytes, sampleBytes)
                                            : makePortableCopier(blockBytes, sampleBytes);
}

}  // namespace pelorin
