#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "dicom/slice_fields.h"
#include "output/modality_rescale.h"

namespace pelorin {

// What a writer does to each part of a block between reading it and writing it: nothing, or the
// rescale to modality values into a buffer of its own. Each thread that writes has one.
class SampleTransform {
  public:
    // For parts of at most `storedBytes` bytes of whole stored samples; without `rescale` the
    // bytes are written as read and no buffer is needed, and the samples of `sampleWidth` bytes
    // with bits above Bits Stored are counted (none for a width of 0). Throws ScratchMemoryError
    // when the buffer cannot be had.
    SampleTransform(const ModalityRescale* rescale, std::uint64_t storedBytes,
                    std::uint32_t sampleWidth = 0);

    bool isRescaling() const { return rescale_ != nullptr; }

    // The bytes written for `storedBytes` bytes as read: as many, or those of their rescaled
    // samples.
    std::uint64_t writtenBytes(std::uint64_t storedBytes) const {
        return rescale_ != nullptr ? rescale_->writtenBytes(storedBytes) : storedBytes;
    }

    // What to write for `count` bytes of whole stored samples of `slice` at `stored`: `stored`
    // itself, or their modality values in the buffer from `writtenAt` on.
    const char* apply(const SliceFields& slice, const char* stored, std::size_t count,
                      std::uint64_t writtenAt = 0);
    // Counts the samples of a part written as stored without apply (from memory, say).
    void countAsStored(const SliceFields& slice, const char* stored, std::size_t count);
    // The samples written as stored so far whose bits above Bits Stored a reader of the whole
    // container takes for other values (samplesBeyondBitsStored).
    std::uint64_t samplesBeyondBitsStored() const { return beyondBitsStored_; }

    // The buffer of the rescaled samples, for a writer that builds other blocks in it; empty
    // where nothing is rescaled.
    std::span<char> buffer() { return {buffer_.get(), capacity_}; }

  private:
    const ModalityRescale* rescale_;
    std::uint32_t sampleWidth_;
    std::uint64_t beyondBitsStored_ = 0;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace pelorin
