#include "output/slice_block_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dicom/element_failure.h"
#include "output/output_failure.h"
#include "pixels/decoded_slice.h"
#include "pixels/frame_failure.h"

namespace pelorin {

namespace {

// The part of the block that the slice's own pixel data fills, as the file held it when it was
// parsed: a file read now must still hold that much, and the rest of the block is zero bytes.
std::uint64_t bytesExpected(const SliceFields& slice, std::uint64_t blockBytes) {
    return std::min(slice.storedPixelBytes(), blockBytes);
}

// Runs `read`, turning what a slice's file can fail with into the slice's own errors.
template <typename Read>
auto asSliceErrors(const SliceFields& slice, Read read) {
    try {
        return read();
    } catch (const ElementFailure&) {
        throw SliceReadError(slice.filePath());
    } catch (const SliceFileChanged& changed) {
        throw SliceChangedError(slice.filePath(), changed.claim());
    } catch (const SliceOutsideTree&) {
        throw SliceReadError(slice.filePath(), "a link leads out of the tree");
    }
}

// A compressed slice's block is its decoded frame; a frame that does not decode fails the
// slice with the reason, never a block of whatever the codec left.
void readDecodedPart(const SliceFields& slice, std::uint64_t blockBytes, std::uint64_t from,
                     char* dst, std::size_t count) {
    asSliceErrors(slice, [&] {
        try {
            readDecodedBlockPart(slice, blockBytes, from, dst, count);
        } catch (const FrameFailure& failure) {
            throw SliceReadError(slice.filePath(), failure.what());
        } catch (const std::bad_alloc&) {
            throw ScratchMemoryError(blockBytes);
        }
    });
}

}  // namespace

void readSliceBlockPart(const SliceFields& slice, std::uint64_t blockBytes, std::uint64_t from,
                        char* dst, std::size_t count) {
    if (decodesFrames(slice)) {
        readDecodedPart(slice, blockBytes, from, dst, count);
        return;
    }
    const std::uint64_t expected = bytesExpected(slice, blockBytes);
    const std::uint64_t wanted =
        expected > from ? std::min<std::uint64_t>(count, expected - from) : 0;
    // Only the slice's own bytes: what follows its pixel data in the file is no sample. A file is
    // still opened for a part past them, so a slice whose file is gone fails alike on both copy
    // paths; a slice kept in memory when it was parsed is read from there.
    const std::uint64_t got = asSliceErrors(slice, [&] {
        return std::min<std::uint64_t>(slice.readPixelData(dst, wanted, from), wanted);
    });
    if (got < wanted) {
        throw SliceReadError(slice.filePath());
    }
    std::memset(dst + got, 0, count - static_cast<std::size_t>(got));
}

std::size_t SliceBlockReader::chunkBytes(std::uint64_t blockBytes, std::uint64_t chunkLimit,
                                         std::uint64_t sampleBytes) {
    const std::uint64_t sample = std::max<std::uint64_t>(sampleBytes, 1);
    const std::uint64_t whole = std::max(chunkLimit - chunkLimit % sample, sample);
    return static_cast<std::size_t>(std::min(blockBytes, whole));
}

SliceBlockReader::SliceBlockReader(std::uint64_t blockBytes, std::uint64_t chunkLimit,
                                   std::uint64_t sampleBytes)
    : blockBytes_(blockBytes), capacity_(chunkBytes(blockBytes, chunkLimit, sampleBytes)) {
    // One byte at least, so that a block of 0 bytes still has somewhere to be read into.
    buffer_.reset(new (std::nothrow) char[std::max<std::size_t>(capacity_, 1)]);
    if (!buffer_) {
        throw ScratchMemoryError(capacity_);
    }
}

void SliceBlockReader::readBlock(const SliceFields& slice, const ChunkConsumer& consume) {
    std::uint64_t done = 0;
    do {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, blockBytes_ - done));
        readSliceBlockPart(slice, blockBytes_, done, buffer_.get(), count);
        consume(buffer_.get(), count);
        done += count;
    } while (done < blockBytes_);
}

}  // namespace pelorin
