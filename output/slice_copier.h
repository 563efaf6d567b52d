#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "output/modality_rescale.h"
#include "output/progress_sink.h"
#include "output/slice_block_reader.h"
#include "platform/output_file.h"
#include "series/dicom_series.h"

namespace pelorin {

// How the writers move the blocks of S bytes from the slice files into their outputs.
//
// The portable copier reads and writes one block after the other on the calling thread. The
// parallel one has a few threads read the slice files and write each block at its known place
// (block i of a volume starts i x S after the volume's first block), in batches of small blocks,
// while the calling thread tells the progress of each slice in series order. Both leave the same
// bytes behind, also when they fail: the first failure in series order is the one thrown, what
// came before it stays, and what the parallel threads did past it is undone.
//
// A copier made with a rescale reads the same blocks of S bytes but writes each part's modality
// values (ModalityRescale), so each block it writes holds S' = S / width x 2 bytes, and the
// places, the .raw files and the scratch buffer are of blocks of S'. Its scans see the stored
// bytes.
enum class CopyPath { Parallel, Portable };

// The path the writers take: parallel where the platform writes at offsets (not on Windows,
// whose window runs every conversion on one thread), unless chosen otherwise for the calling
// thread by a ThreadCopyPath.
CopyPath copyPath();

// While it lives, the writers called on this thread take `path` (nothing changes when it is
// empty), whatever the other threads take: a batch that converts several series at once, one
// on each of its threads, copies each on one thread, so that the threads stay within the cores.
class ThreadCopyPath {
  public:
    explicit ThreadCopyPath(std::optional<CopyPath> path);
    ~ThreadCopyPath();
    ThreadCopyPath(const ThreadCopyPath&) = delete;
    ThreadCopyPath& operator=(const ThreadCopyPath&) = delete;

  private:
    std::optional<CopyPath> before_;
};

// Whether a volume's writer advances the progress just before each slice's block is read, or
// just after it was written; of a slice that fails, only the first is told.
enum class AdvanceTiming { BeforeEachSlice, AfterEachSlice };

// Takes a part of a slice's block, `offset` bytes into it. The parallel copier calls it from its
// threads, for different blocks at once.
using BlockScan = std::function<void(std::size_t slice, std::uint64_t offset, const char* bytes,
                                     std::size_t count)>;

// Names the .raw file of a slice from its number, counted from 1.
using SliceFileName = std::function<std::filesystem::path(std::uint64_t sliceNumber)>;

// Told of each .raw file once it is closed complete, in series order: its slice (counted from
// 0), its path and its bytes.
using SliceFileDone =
    std::function<void(std::size_t slice, const std::filesystem::path& file, std::uint64_t bytes)>;

class SliceCopier {
  public:
    virtual ~SliceCopier() = default;

    // Appends the blocks of slices [first, end) to `volume` in series order, advancing the
    // progress once per slice. Throws SliceReadError or OutputWriteError; `volume` then holds
    // what it held before and the blocks of the slices before the failing one (and what of the
    // failing block was written before the failure).
    virtual void appendBlocks(const DicomSeries& series, std::size_t first, std::size_t end,
                              OutputFile& volume, ProgressSink& progress, AdvanceTiming timing) = 0;

    // One file of S bytes per slice of the series: for each slice, the progress advances, its
    // file is created (or truncated) and receives its block, and `done` hears of the file.
    // On a failure the files of the earlier slices are complete, the failing slice's file holds
    // what was written of it (nothing when its slice could not be read), and no later file is
    // created or changed.
    virtual void writeSliceFiles(const DicomSeries& series, const SliceFileName& nameOf,
                                 ProgressSink& progress, const SliceFileDone& done) = 0;

    // Hands every block of slices [first, end) to `scan`, in chunks of whole samples. Throws the
    // SliceReadError of the first slice in series order that cannot be read; the parallel copier
    // may by then have handed blocks of later slices to `scan` as well.
    virtual void scanBlocks(const DicomSeries& series, std::size_t first, std::size_t end,
                            const BlockScan& scan) = 0;

    // The samples written as stored so far (not scanned) whose bits above Bits Stored a reader of
    // the whole container, as the detached headers' are, takes for other values; 0 with a
    // rescale, and where the copier was made with samples of 1 byte for other widths.
    virtual std::uint64_t samplesBeyondBitsStored() const = 0;

    // A buffer of S bytes, or of one chunk of whole samples for larger blocks, free between the
    // calls above, for a writer that builds other blocks; with a rescale, one of the rescaled
    // samples of such a chunk.
    virtual std::span<char> scratch() = 0;
};

// A copier for blocks of `blockBytes`, on the current copy path, that writes them as stored or,
// with `rescale` (whose stored width is `sampleBytes`), as their modality values. Throws
// ScratchMemoryError when its buffers cannot be had.
std::unique_ptr<SliceCopier> makeSliceCopier(std::uint64_t blockBytes,
                                             std::uint64_t sampleBytes = 1,
                                             const ModalityRescale* rescale = nullptr);

// The two copiers, for makeSliceCopier and for tests that hold them side by side. Blocks
// larger than `chunkLimit` are copied in chunks of at most that many bytes.
std::unique_ptr<SliceCopier> makePortableCopier(
    std::uint64_t blockBytes, std::uint64_t sampleBytes,
    std::uint64_t chunkLimit = SliceBlockReader::kDefaultChunkLimit,
    const ModalityRescale* rescale = nullptr);
// Falls back to the portable copier where threads cannot be had.
std::unique_ptr<SliceCopier> makeParallelCopier(
    std::uint64_t blockBytes, std::uint64_t sampleBytes,
    std::uint64_t chunkLimit = SliceBlockReader::kDefaultChunkLimit,
    const ModalityRescale* rescale = nullptr);

}  // namespace pelorin
