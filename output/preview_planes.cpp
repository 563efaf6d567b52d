#include "output/preview_planes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>

#include "output/written_volume_reader.h"
#include "platform/usable_cores.h"
#include "platform/worker_pool.h"

namespace pelorin {

PreviewPlanes readPreviewPlanes(const WrittenFile& volume) {
    const std::size_t depth = volume.slices;
    const std::size_t columns = volume.columns;
    const std::size_t rows = volume.rows;
    const std::size_t sampleBytes = volume.samples.bytesPerSample;
    const std::size_t rowBytes = columns * sampleBytes;
    const std::size_t blockBytes = rows * rowBytes;
    WrittenVolumeReader reader(volume.path, blockBytes, depth);

    // The copies: the middle block whole, then the middle row of every block, then the middle
    // column of every block. Each byte is written by the worker that reads its block.
    PreviewPlanes planes;
    planes.samples = volume.samples;
    planes.copies.reset(new char[blockBytes + depth * (rowBytes + rows * sampleBytes)]);
    char* intoBlock = planes.copies.get();
    char* intoRows = intoBlock + blockBytes;
    char* intoColumns = intoRows + depth * rowBytes;
    planes.middleBlock = {intoBlock, columns, rows, sampleBytes, rowBytes};
    planes.middleRow = {intoRows, columns, depth, sampleBytes, rowBytes};
    planes.middleColumn = {intoColumns, rows, depth, sampleBytes, rows * sampleBytes};
    const auto take = [&](std::size_t k, const char* block) {
        std::memcpy(intoRows + k * rowBytes, block + (rows / 2) * rowBytes, rowBytes);
        char* column = intoColumns + k * rows * sampleBytes;
        const char* from = block + (columns / 2) * sampleBytes;
        for (std::size_t j = 0; j < rows; ++j) {
            std::memcpy(column + j * sampleBytes, from + j * rowBytes, sampleBytes);
        }
        if (k == depth / 2) {
            std::memcpy(intoBlock, block, blockBytes);
        }
    };
    if (reader.isPacked()) {
        reader.takeBlocks(0, depth, take);
        return planes;
    }
    // Parts of about 4 MiB (a block at least), taken by whichever worker comes next: the plane of
    // the middle column needs a sample of every row, so every page is read.
    constexpr std::size_t kPartBytes = std::size_t{4} << 20;
    constexpr std::size_t kMostWorkers = 4;
    const std::size_t perPart =
        std::max<std::size_t>(1, kPartBytes / std::max<std::size_t>(blockBytes, 1));
    const std::size_t parts = (depth + perPart - 1) / perPart;
    std::atomic<std::size_t> nextPart{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    runOnWorkers(std::clamp<std::size_t>(usableCores(), 1,
                                         std::min(kMostWorkers, std::max<std::size_t>(parts, 1))),
                 [&](std::size_t) {
                     for (std::size_t part = nextPart++; part < parts; part = nextPart++) {
                         try {
                             reader.takeBlocks(part * perPart,
                                               std::min(depth, (part + 1) * perPart), take);
                         } catch (...) {
                             const std::lock_guard<std::mutex> hold(failureLock);
                             if (!failure) {
                                 failure = std::current_exception();
                             }
                         }
                     }
                 });
    if (failure) {
        std::rethrow_exception(failure);
    }
    return planes;
}

}  // namespace pelorin
