// The portable copy: plain reads and writes, one block after the other, on the calling thread.
#include <cstdint>
#include <span>
#include <vector>

#include "output/sample_transform.h"
#include "output/slice_block_reader.h"
#include "output/slice_copier.h"
#include "pixels/decoded_slice.h"

namespace pelorin {

namespace {

class PortableCopier final : public SliceCopier {
  public:
    PortableCopier(std::uint64_t blockBytes, std::uint64_t sampleBytes, std::uint64_t chunkLimit,
                   const ModalityRescale* rescale)
        : blockBytes_(blockBytes),
          reader_(blockBytes, chunkLimit, sampleBytes),
          transform_(rescale, SliceBlockReader::chunkBytes(blockBytes, chunkLimit, sampleBytes),
                     static_cast<std::uint32_t>(sampleBytes)) {}

    std::uint64_t samplesBeyondBitsStored() const override {
        return transform_.samplesBeyondBitsStored();
    }

    void appendBlocks(const DicomSeries& series, std::size_t first, std::size_t end,
                      OutputFile& volume, ProgressSink& progress, AdvanceTiming timing) override {
        volume.reserve(volume.bytesWritten(), (end - first) * transform_.writtenBytes(blockBytes_));
        for (std::size_t i = first; i < end; ++i) {
            if (timing == AdvanceTiming::BeforeEachSlice) {
                progress.advanceProgress();
            }
            const char* kept = keptBlock(*series.slices[i]);
            if (kept != nullptr && timing == AdvanceTiming::BeforeEachSlice) {
                // Blocks kept in memory are written a few at once: the file system's cost per
                // write is much of a small block's.
                gathered_.emplace_back(kept, static_cast<std::size_t>(blockBytes_));
                transform_.countAsStored(*series.slices[i], kept, gathered_.back().size());
                if (gathered_.size() == kGatheredBlocks) {
                    writeGathered(volume);
                }
                continue;
            }
            writeGathered(volume);
            appendBlock(*series.slices[i], volume);
            if (timing == AdvanceTiming::AfterEachSlice) {
                progress.advanceProgress();
            }
        }
        writeGathered(volume);
    }

    void writeSliceFiles(const DicomSeries& series, const SliceFileName& nameOf,
                         ProgressSink& progress, const SliceFileDone& done) override {
        for (std::size_t slice = 0; slice < series.slices.size(); ++slice) {
            progress.advanceProgress();
            // The file exists before its slice is read: a slice that fails leaves it behind empty.
            OutputFile file(nameOf(slice + 1));
            appendBlock(*series.slices[slice], file);
            file.close();
            done(slice, file.path(), file.bytesWritten());
        }
    }

    void scanBlocks(const DicomSeries& series, std::size_t first, std::size_t end,
                    const BlockScan& scan) override {
        for (std::size_t i = first; i < end; ++i) {
            std::uint64_t offset = 0;
            reader_.readBlock(*series.slices[i], [&](const char* bytes, std::size_t count) {
                scan(i, offset, bytes, count);
                offset += count;
            });
        }
    }

    std::span<char> scratch() override {
        return transform_.isRescaling() ? transform_.buffer() : reader_.scratch();
    }

  private:
    static constexpr std::size_t kGatheredBlocks = 8;

    // The block where the slice's pixel data fills it whole and lies in memory, kept with its
    // header, and is written as it is stored; else null.
    const char* keptBlock(const SliceFields& slice) const {
        if (transform_.isRescaling() || decodesFrames(slice) ||
            slice.storedPixelBytes() < blockBytes_ || blockBytes_ > SIZE_MAX) {
            return nullptr;
        }
        return slice.keptPixelData(0, blockBytes_);
    }

    void writeGathered(OutputFile& file) {
        if (!gathered_.empty()) {
            file.writeParts(gathered_);
            gathered_.clear();
        }
    }

    // Each chunk is read, transformed and written before the next is read. A block kept in
    // memory whole is written from there.
    void appendBlock(const SliceFields& slice, OutputFile& file) {
        if (const char* kept = keptBlock(slice)) {
            file.write(kept, blockBytes_);
            transform_.countAsStored(slice, kept, static_cast<std::size_t>(blockBytes_));
            return;
        }
        reader_.readBlock(slice, [&](const char* bytes, std::size_t count) {
            file.write(transform_.apply(slice, bytes, count), transform_.writtenBytes(count));
        });
    }

    std::uint64_t blockBytes_;
    SliceBlockReader reader_;
    SampleTransform transform_;
    std::vector<std::span<const char>> gathered_;  // kept blocks not yet written, in order
};

}  // namespace

std::unique_ptr<SliceCopier> makePortableCopier(std::uint64_t blockBytes, std::uint64_t sampleBytes,
                                                std::uint64_t chunkLimit,
                                                const ModalityRescale* rescale) {
    return std::make_unique<PortableCopier>(blockBytes, sampleBytes, chunkLimit, rescale);
}

}  // namespace pelorin
