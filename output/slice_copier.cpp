#include "output/slice_copier.h"

#include <atomic>

namespace pelorin {

namespace {

#ifdef _WIN32
constexpr CopyPath kPlatformPath = CopyPath::Portable;
#else
constexpr CopyPath kPlatformPath = CopyPath::Parallel;
#endif

std::atomic<CopyPath> chosenPath{kPlatformPath};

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
