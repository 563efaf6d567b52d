#pragma once

#include <cstddef>
#include <cstdint>

#include "dicom/slice_fields.h"

namespace pelorin {

// Samples whose container holds other bits above Bits Stored than the value needs (overlay
// bits, vendor flags, or signed samples not sign-extended in the container): a reader of the
// whole container, as the detached headers' readers are, takes them for other values. For the
// first `count` bytes of whole samples of `width` bytes of `slice` (its Bits Stored and Pixel
// Representation); 0 for widths other than 1, 2 and 4 bytes, and where Bits Stored is 0 or fills
// the container.
std::uint64_t samplesBeyondBitsStored(const SliceFields& slice, const char* bytes,
                                      std::size_t count, std::uint32_t width);

}  // namespace pelorin
