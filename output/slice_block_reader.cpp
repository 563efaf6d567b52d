#include "output/slice_block_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dicom/element_failure.h"
#include "output/output_failure.h"

namespace pelorin {

namespace {

std::size_t chunkCapacity(std::uint64_t blockBytes, std::uint64_t chunkLimit,
                          std::uint64_t sampleBytes) {
    const std::uint64_t sample = std::max<std::uint64_t>(sampleBytes, 1);
    const std::uint64_t whole = std::max(chunkLimit - chunkLimit % sample, sample);
    return static_cast<std::size_t>(std::min(blockBytes, whole));
}

// What the file held after its pixel data offset when it was parsed; a file read now must still
// hold that much of the block.
std::uint64_t bytesExpected(const SliceHeader& slice, std::uint64_t blockBytes) {
    const std::uint64_t held =
        slice.fileSize > slice.pixelDataOffset ? slice.fileSize - slice.pixelDataOffset : 0;
    return std::min(held, blockBytes);
}

}  // namespace

SliceBlockReader::SliceBlockReader(std::uint64_t blockBytes, std::uint64_t chunkLimit,
                                   std::uint64_t sampleBytes)
    : blockBytes_(blockBytes), capacity_(chunkCapacity(blockBytes, chunkLimit, sampleBytes)) {
    // One byte at least, so that a block of 0 bytes still has somewhere to be read into.
    buffer_.reset(new (std::nothrow) char[std::max<std::size_t>(capacity_, 1)]);
    if (!buffer_) {
        throw ScratchMemoryError(capacity_);
    }
}

std::uint64_t SliceBlockReader::readChunk(const SliceHeader& source, std::size_t count) {
    try {
        return std::min<std::uint64_t>(source.readPixelData(buffer_.get(), count), count);
    } catch (const ElementFailure&) {
        throw SliceReadError(source.path);
    }
}

void SliceBlockReader::readBlock(const SliceHeader& slice, const ChunkConsumer& consume) {
    const std::uint64_t expected = bytesExpected(slice, blockBytes_);

    // Later chunks are read through a copy whose offset walks along the block, as the record
    // only reads from its own pixel data offset.
    std::unique_ptr<SliceHeader> cursor;
    std::uint64_t done = 0;
    do {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, blockBytes_ - done));
        if (done > 0 && !cursor) {
            cursor = std::make_unique<SliceHeader>(slice);
        }
        if (cursor) {
            cursor->pixelDataOffset = slice.pixelDataOffset + done;
        }
        const std::uint64_t got = readChunk(cursor ? *cursor : slice, count);
        const std::uint64_t wanted =
            expected > done ? std::min<std::uint64_t>(count, expected - done) : 0;
        if (got < wanted) {
            throw SliceReadError(slice.path);
        }
        std::memset(buffer_.get() + got, 0, count - static_cast<std::size_t>(got));
        consume(buffer_.get(), count);
        done += count;
    } while (done < blockBytes_);
}

}  // namespace pelorin
