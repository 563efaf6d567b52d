#pragma once

// Frame layouts that the pixel decoders' tests decode into.

#include <cstdint>

#include "pixels/frame_layout.h"

namespace pelorin::test {

// A frame of rows x columns pixels of `samples` samples, each of `bits` bits, all stored.
inline FrameLayout layoutOf(std::uint16_t rows, std::uint16_t columns, std::uint16_t bits,
                            std::uint16_t samples = 1) {
    FrameLayout layout;
    layout.rows = rows;
    layout.columns = columns;
    layout.bitsAllocated = bits;
    layout.bitsStored = bits;
    layout.samplesPerPixel = samples;
    return layout;
}

}  // namespace pelorin::test
