#include "output/preview_planes.h"

#include <cstring>

#include "output/written_volume_reader.h"

namespace pelorin {

PreviewPlanes::PreviewPlanes() = default;
PreviewPlanes::~PreviewPlanes() = default;
PreviewPlanes::PreviewPlanes(PreviewPlanes&&) noexcept = default;
PreviewPlanes& PreviewPlanes::operator=(PreviewPlanes&&) noexcept = default;

PreviewPlanes readPreviewPlanes(const WrittenFile& volume) {
    const std::size_t depth = volume.slices;
    const std::size_t columns = volume.columns;
    const std::size_t rows = volume.rows;
    const std::size_t sampleBytes = volume.samples.bytesPerSample;
    const std::size_t rowBytes = columns * sampleBytes;
    const std::size_t blockBytes = rows * rowBytes;
    PreviewPlanes planes;
    planes.samples = volume.samples;
    planes.reader = std::make_unique<WrittenVolumeReader>(volume.path, blockBytes, depth);
    WrittenVolumeReader& reader = *planes.reader;
    if (reader.isMapped()) {
        const char* first = reader.block(0);
        planes.middleBlock = {reader.block(depth / 2), columns, rows, sampleBytes, rowBytes};
        planes.middleRow = {first + (rows / 2) * rowBytes, columns, depth, sampleBytes, blockBytes};
        planes.middleColumn = {first + (columns / 2) * sampleBytes, rows, depth, rowBytes,
                               blockBytes};
        return planes;
    }
    // Copies, block after block: the middle block whole, then the middle row of every block,
    // then the middle column of every block.
    planes.copies.resize(blockBytes + depth * (rowBytes + rows * sampleBytes));
    char* intoBlock = planes.copies.data();
    char* intoRows = intoBlock + blockBytes;
    char* intoColumns = intoRows + depth * rowBytes;
    std::vector<char> block;
    for (std::size_t k = 0; k < depth; ++k) {
        reader.next(block);
        std::memcpy(intoRows + k * rowBytes, block.data() + (rows / 2) * rowBytes, rowBytes);
        for (std::size_t j = 0; j < rows; ++j) {
            std::memcpy(intoColumns + (k * rows + j) * sampleBytes,
                        block.data() + j * rowBytes + (columns / 2) * sampleBytes, sampleBytes);
        }
        if (k == depth / 2) {
            std::memcpy(intoBlock, block.data(), blockBytes);
        }
    }
    planes.middleBlock = {intoBlock, columns, rows, sampleBytes, rowBytes};
    planes.middleRow = {intoRows, columns, depth, sampleBytes, rowBytes};
    planes.middleColumn = {intoColumns, rows, depth, sampleBytes, rows * sampleBytes};
    planes.reader.reset();
    return planes;
}

}  // namespace pelorin
