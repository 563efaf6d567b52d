#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "dicom/slice_fields.h"

namespace pelorin {

// Bytes [from, from + count) of `slice`'s block of `blockBytes` into dst, through one opening
// of its file: the slice's pixel data, and zero bytes where that ends before them (at the end
// of the Pixel Data value or of the file, whichever comes first), and SliceReadError naming the
// file when it cannot be opened as a file or read, or holds fewer bytes than it did when parsed
// (SliceChangedError where the slice has an origin whose claim the file no longer meets). Safe to
// call from several threads at once.
void readSliceBlockPart(const SliceFields& slice, std::uint64_t blockBytes, std::uint64_t from,
                        char* dst, std::size_t count);

// A writer's one scratch buffer, and the reading of one slice's block of S bytes through it.
//
// The buffer holds at most `chunkLimit` bytes, so a block of any size (up to 65535 x 65535 x 4
// bytes) is handed over in chunks and memory stays flat. A chunk always holds whole samples of
// `sampleBytes`, so a consumer can scan samples chunk by chunk.
class SliceBlockReader {
  public:
    static constexpr std::uint64_t kDefaultChunkLimit = std::uint64_t{8} << 20;

    // Throws ScratchMemoryError when the buffer cannot be had.
    explicit SliceBlockReader(std::uint64_t blockBytes,
                              std::uint64_t chunkLimit = kDefaultChunkLimit,
                              std::uint64_t sampleBytes = 1);

    using ChunkConsumer = std::function<void(const char* bytes, std::size_t count)>;

    // Hands the S bytes of `slice`'s block from its pixel data offset to `consume`, in order.
    // Where the file holds fewer than S bytes the rest of the block is zero bytes, never what a
    // previous slice left in the buffer. Throws SliceReadError naming the slice's file when the
    // file cannot be opened as a file (removed, become a folder) or read, or holds fewer bytes
    // than it did when parsed.
    void readBlock(const SliceFields& slice, const ChunkConsumer& consume);

    // The size of the chunks in which such a reader hands over a block.
    static std::size_t chunkBytes(std::uint64_t blockBytes,
                                  std::uint64_t chunkLimit = kDefaultChunkLimit,
                                  std::uint64_t sampleBytes = 1);

    std::uint64_t blockBytes() const { return blockBytes_; }
    // The buffer itself, for a writer that builds other blocks in it between reads.
    std::span<char> scratch() { return {buffer_.get(), capacity_}; }

  private:
    std::uint64_t blockBytes_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace pelorin
