// The parallel copy: a few threads read the slice files and write every block at its known
// place; the calling thread tells the progress in series order and undoes, after a failure,
// what the threads did past it.
#include <algorithm>
#include <cassert>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "output/copy_workers.h"
#include "output/output_failure.h"
#include "output/sample_transform.h"
#include "output/slice_block_reader.h"
#include "output/slice_copier.h"
#include "output/slice_pool.h"
#include "platform/usable_cores.h"

namespace pelorin {

namespace {

// Reading scales with threads; writing one volume does not (the file system takes one writer
// of a file at a time), and more threads than this only wait on each other.
constexpr std::size_t kMostWorkers = 4;
// Small blocks are read into one buffer and written with one call: the file system's cost per
// write, not per byte, dominates blocks of a few tens of kilobytes.
constexpr std::uint64_t kBatchBytes = std::uint64_t{256} << 10;
constexpr std::size_t kMostBatchSlices = 64;
// All workers' buffers together stay within this, save that one worker always has its chunk.
constexpr std::uint64_t kBufferBudget = std::uint64_t{16} << 20;
// How far, in claims, the threads may run ahead of the first slice not yet done.
constexpr std::size_t kWindowClaims = 16;

std::size_t workersFor(std::uint64_t bufferBytes) {
    const std::size_t cores = usableCores();
    const std::uint64_t affordable = std::max<std::uint64_t>(1, kBufferBudget / bufferBytes);
    return static_cast<std::size_t>(
        std::min<std::uint64_t>({cores, mostCopyWorkers(kMostWorkers), affordable}));
}

class ParallelCopier final : public SliceCopier {
  public:
    ParallelCopier(std::uint64_t blockBytes, std::uint64_t sampleBytes, std::uint64_t chunkLimit,
                   const ModalityRescale* rescale)
        : blockBytes_(blockBytes),
          sampleBytes_(sampleBytes),
          chunkLimit_(chunkLimit),
          rescale_(rescale),
          chunk_(SliceBlockReader::chunkBytes(blockBytes, chunkLimit, sampleBytes)),
          batch_(batchOf(blockBytes, chunk_)),
          bufferBytes_(std::max<std::uint64_t>({chunk_, batch_ * blockBytes, 1})),
          writtenBlock_(rescale != nullptr ? rescale->writtenBytes(blockBytes) : blockBytes),
          pool_(workersFor(bufferBytes_ +
                           (rescale != nullptr ? rescale->writtenBytes(bufferBytes_) : 0))) {
        for (std::size_t w = 0; w < pool_.workers(); ++w) {
            buffers_.emplace_back(new (std::nothrow) char[bufferBytes_]);
            if (!buffers_.back()) {
                throw ScratchMemoryError(bufferBytes_ * pool_.workers());
            }
            transforms_.emplace_back(rescale, bufferBytes_,
                                     static_cast<std::uint32_t>(sampleBytes));
        }
    }

    std::uint64_t samplesBeyondBitsStored() const override {
        std::uint64_t count = portable_ ? portable_->samplesBeyondBitsStored() : 0;
        for (const SampleTransform& transform : transforms_) {
            count += transform.samplesBeyondBitsStored();
        }
        return count;
    }

    void appendBlocks(const DicomSeries& series, std::size_t first, std::size_t end,
                      OutputFile& volume, ProgressSink& progress, AdvanceTiming timing) override {
        if (!volume.acceptsWritesAt()) {
            portable().appendBlocks(series, first, end, volume, progress, timing);
            return;
        }
        const std::uint64_t start = volume.bytesWritten();
        const auto placeOf = [&](std::size_t slice) {
            return start + (slice - first) * writtenBlock_;
        };
        volume.reserve(start, placeOf(end) - start);
        const SlicePool::Work work = [&](std::size_t w, std::size_t from, std::size_t to,
                                         SliceFailure& failure) {
            return isBatched() ? copyBatch(series, from, to, buffers_[w].get(), transforms_[w],
                                           volume, placeOf(from), failure)
                               : copyInChunks(series, from, to, buffers_[w].get(), transforms_[w],
                                              volume, placeOf, failure);
        };
        const auto outcome = pool_.run(first, end, batch_, batch_ * kWindowClaims, work,
                                       [&](std::size_t) { progress.advanceProgress(); });
        if (outcome.failedAt < end) {
            volume.cutTo(placeOf(outcome.failedAt) + outcome.failure.keptBytes);
            if (timing == AdvanceTiming::BeforeEachSlice) {
                progress.advanceProgress();
            }
            std::rethrow_exception(outcome.failure.error);
        }
        volume.continueAt(placeOf(end));
    }

    void writeSliceFiles(const DicomSeries& series, const SliceFileName& nameOf,
                         ProgressSink& progress, const SliceFileDone& done) override {
        const std::size_t n = series.slices.size();
        // Which files of the slices in the window this conversion made new: those past a
        // failure are removed again. A file that was there before is only opened (and so
        // truncated) once every slice before it is done, so it is never touched past a failure.
        // A slice's flag sits at slice % window: the pool begins no claim `window` slices or more
        // past the first slice not yet done, so no two slices in flight, nor two claimed past a
        // failure, share a flag.
        const std::size_t window = kWindowClaims;
        std::vector<unsigned char> isMadeNew(window, 0);
        const SlicePool::Work work = [&](std::size_t w, std::size_t slice, std::size_t to,
                                         SliceFailure& failure) {
            isMadeNew[slice % window] = 0;
            const auto open = [&]() -> std::unique_ptr<OutputFile> {
                const std::filesystem::path path = nameOf(slice + 1);
                auto file = OutputFile::createNew(path);
                if (file) {
                    isMadeNew[slice % window] = 1;
                    return file;
                }
                return pool_.awaitTurn(slice) ? std::make_unique<OutputFile>(path) : nullptr;
            };
            return copySliceFile(*series.slices[slice], slice, to, buffers_[w].get(),
                                 transforms_[w], open, failure);
        };
        const auto outcome = pool_.run(0, n, 1, window, work, [&](std::size_t slice) {
            progress.advanceProgress();
            done(slice, nameOf(slice + 1), writtenBlock_);
        });
        if (outcome.failedAt == n) {
            return;
        }
        assert(outcome.claimedEnd - outcome.failedAt <= window &&
               "slices claimed past the failure share the flags of others");
        for (std::size_t slice = outcome.failedAt + 1; slice < outcome.claimedEnd; ++slice) {
            if (isMadeNew[slice % window] != 0) {
                std::error_code ignored;
                std::filesystem::remove(nameOf(slice + 1), ignored);
            }
        }
        progress.advanceProgress();
        std::rethrow_exception(outcome.failure.error);
    }

    void scanBlocks(const DicomSeries& series, std::size_t first, std::size_t end,
                    const BlockScan& scan) override {
        const SlicePool::Work work = [&](std::size_t w, std::size_t from, std::size_t to,
                                         SliceFailure& failure) {
            char* buffer = buffers_[w].get();
            for (std::size_t slice = from; slice < to; ++slice) {
                std::uint64_t done = 0;
                do {
                    const std::size_t count = chunkAt(done);
                    try {
                        readSliceBlockPart(*series.slices[slice], blockBytes_, done, buffer, count);
                    } catch (...) {
                        failure.error = std::current_exception();
                        return slice;
                    }
                    scan(slice, done, buffer, count);
                    done += count;
                } while (done < blockBytes_);
            }
            return to;
        };
        const auto outcome =
            pool_.run(first, end, batch_, batch_ * kWindowClaims, work, [](std::size_t) {});
        if (outcome.failedAt < end) {
            std::rethrow_exception(outcome.failure.error);
        }
    }

    std::span<char> scratch() override {
        if (rescale_ != nullptr) {
            return transforms_.front().buffer().first(
                static_cast<std::size_t>(rescale_->writtenBytes(chunk_)));
        }
        return {buffers_.front().get(), static_cast<std::size_t>(chunk_)};
    }

  private:
    static std::size_t batchOf(std::uint64_t blockBytes, std::uint64_t chunk) {
        if (blockBytes > chunk) {
            return 1;
        }
        const std::uint64_t fit = blockBytes == 0 ? kMostBatchSlices : kBatchBytes / blockBytes;
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(fit, 1, kMostBatchSlices));
    }

    // A block of one chunk is read whole, and a batch of them written with one call.
    bool isBatched() const { return blockBytes_ <= chunk_; }

    std::size_t chunkAt(std::uint64_t done) const {
        return static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, blockBytes_ - done));
    }

    std::size_t copyBatch(const DicomSeries& series, std::size_t from, std::size_t to, char* buffer,
                          SampleTransform& transform, const OutputFile& volume, std::uint64_t place,
                          SliceFailure& failure) const {
        std::size_t readUpTo = from;
        for (; readUpTo < to; ++readUpTo) {
            try {
                readSliceBlockPart(*series.slices[readUpTo], blockBytes_, 0,
                                   buffer + (readUpTo - from) * blockBytes_,
                                   static_cast<std::size_t>(blockBytes_));
            } catch (...) {
                failure.error = std::current_exception();
                break;
            }
        }
        // Each block read becomes its written block, in its place of the batch: the block itself,
        // or its rescaled samples in the transform's buffer.
        for (std::size_t slice = from; slice < readUpTo; ++slice) {
            transform.apply(*series.slices[slice], buffer + (slice - from) * blockBytes_,
                            static_cast<std::size_t>(blockBytes_), (slice - from) * writtenBlock_);
        }
        const char* bytes = transform.isRescaling() ? transform.buffer().data() : buffer;
        std::uint64_t written = 0;
        try {
            if (readUpTo > from && writtenBlock_ > 0) {
                volume.writeAt(place, bytes, (readUpTo - from) * writtenBlock_, written);
            }
        } catch (...) {
            failure.error = std::current_exception();
            failure.keptBytes = written % writtenBlock_;
            return from + static_cast<std::size_t>(written / writtenBlock_);
        }
        return readUpTo;
    }

    template <typename PlaceOf>
    std::size_t copyInChunks(const DicomSeries& series, std::size_t from, std::size_t to,
                             char* buffer, SampleTransform& transform, const OutputFile& volume,
                             const PlaceOf& placeOf, SliceFailure& failure) const {
        for (std::size_t slice = from; slice < to; ++slice) {
            const SliceFields& header = *series.slices[slice];
            std::uint64_t done = 0;
            do {
                const std::size_t count = chunkAt(done);
                const std::uint64_t writtenDone = transform.writtenBytes(done);
                std::uint64_t written = 0;
                try {
                    readSliceBlockPart(header, blockBytes_, done, buffer, count);
                    volume.writeAt(placeOf(slice) + writtenDone,
                                   transform.apply(header, buffer, count),
                                   transform.writtenBytes(count), written);
                } catch (...) {
                    failure.error = std::current_exception();
                    failure.keptBytes = writtenDone + written;
                    return slice;
                }
                done += count;
            } while (done < blockBytes_);
        }
        return to;
    }

    // The order of the portable copy within one slice: the file is opened (created, or
    // truncated) before the slice is read, and each chunk is read, then written.
    template <typename Open>
    std::size_t copySliceFile(const SliceFields& slice, std::size_t index, std::size_t to,
                              char* buffer, SampleTransform& transform, const Open& open,
                              SliceFailure& failure) const {
        try {
            const std::unique_ptr<OutputFile> file = open();
            if (!file) {
                return to;  // past a failure: left as it was
            }
            std::uint64_t done = 0;
            do {
                const std::size_t count = chunkAt(done);
                readSliceBlockPart(slice, blockBytes_, done, buffer, count);
                file->write(transform.apply(slice, buffer, count), transform.writtenBytes(count));
                done += count;
            } while (done < blockBytes_);
            file->close();
        } catch (...) {
            failure.error = std::current_exception();
            return index;
        }
        return to;
    }

    SliceCopier& portable() {
        if (!portable_) {
            portable_ = makePortableCopier(blockBytes_, sampleBytes_, chunkLimit_, rescale_);
        }
        return *portable_;
    }

    std::uint64_t blockBytes_;
    std::uint64_t sampleBytes_;
    std::uint64_t chunkLimit_;
    const ModalityRescale* rescale_;
    std::uint64_t chunk_;
    std::size_t batch_;
    std::uint64_t bufferBytes_;
    std::uint64_t writtenBlock_;  // what each written block holds: S, or S' when rescaling
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<SampleTransform> transforms_;  // one per worker, as the buffers
    SlicePool pool_;  // after the buffers, so that its threads are gone before them
    std::unique_ptr<SliceCopier> portable_;  // for outputs that take their bytes in order only
};

}  // namespace

std::unique_ptr<SliceCopier> makeParallelCopier(std::uint64_t blockBytes, std::uint64_t sampleBytes,
                                                std::uint64_t chunkLimit,
                                                const ModalityRescale* rescale) {
    try {
        return std::make_unique<ParallelCopier>(blockBytes, sampleBytes, chunkLimit, rescale);
    } catch (const std::system_error&) {
        return makePortableCopier(blockBytes, sampleBytes, chunkLimit, rescale);
    }
}

}  // namespace pelorin
