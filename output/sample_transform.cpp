#include "output/sample_transform.h"

#include <new>

#include "output/output_failure.h"

namespace pelorin {

SampleTransform::SampleTransform(const ModalityRescale* rescale, std::uint64_t storedBytes)
    : rescale_(rescale),
      capacity_(rescale != nullptr ? static_cast<std::size_t>(rescale->writtenBytes(storedBytes))
                                   : 0) {
    if (rescale_ == nullptr) {
        return;
    }
    // One byte at least, as for the reading buffer of an empty block.
    buffer_.reset(new (std::nothrow) char[capacity_ > 0 ? capacity_ : 1]);
    if (!buffer_) {
        throw ScratchMemoryError(capacity_);
    }
}

const char* SampleTransform::apply(const SliceFields& slice, const char* stored, std::size_t count,
                                   std::uint64_t writtenAt) {
    if (rescale_ == nullptr) {
        return stored;
    }
    char* written = buffer_.get() + writtenAt;
    rescale_->rescale(slice, stored, count, written);
    return written;
}

}  // namespace pelorin
