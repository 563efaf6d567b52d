/*
 * Hands a writer the bytes to write for each part of a block: the stored ones themselves, with
 * stray high bits counted, or their rescaled values in a buffer allocated once. The presence of a
 * rescale, fixed at construction, decides between the two.
 */
#include "output/sample_transform.h"

#include <new>

#include "output/output_failure.h"
#include "output/stray_bits.h"

namespace pelorin {

SampleTransform::SampleTransform(const ModalityRescale* rescale, std::uint64_t storedBytes,
                                 std::uint32_t sampleWidth)
    : rescale_(rescale),
      sampleWidth_(sampleWidth),
      capacity_(rescale != nullptr ? static_cast<std::size_t>(rescale->writtenBytes(storedBytes))
                                   : 0) {
    if (rescale_ == nullptr) {
        return;
    }
    // One byte at least, as for the reading buffer of an empty block.
    buffer_.reset(new (std::nothrow) char[capacity_ > 0 ? capacity_ : 1]);
    // The non-throwing new returns null on failure, which is turned into the error that callers
    // expect.
    if (!buffer_) {
        throw ScratchMemoryError(capacity_);
    }
}

const char* SampleTransform::apply(const SliceFields& slice, const char* stored, std::size_t count,
                                   std::uint64_t writtenAt) {
    if (rescale_ == nullptr) {
        countAsStored(slice, stored, count);
        return stored;
    }
    // Nothing checks the bounds: writtenAt plus the rescaled bytes must stay within capacity_. The
    // result points into the buffer, so a later call for the same place overwrites it.
    char* written = buffer_.get() + writtenAt;
    rescale_->rescale(slice, stored, count, written);
    return written;
}

void SampleTransform::countAsStored(const SliceFields& slice, const char* stored,
                                    std::size_t count) {
    // Rescaled samples are left out, so a caller may call this in either mode.
    if (rescale_ == nullptr && sampleWidth_ != 0) {
        beyondBitsStored_ += pelorin::samplesBeyondBitsStored(slice, stored, count, sampleWidth_);
    }
}

}  // namespace pelorin
