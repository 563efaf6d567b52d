#pragma once

#include <cstdint>

namespace pelorin {

// The code of a conversion; any other value converts nothing.
enum ConversionMode : std::uint32_t {
    kMultiRaw = 0,      // one header-less .raw per slice
    kSingleVolume = 1,  // one .vol of all slices
    kFilledVolume = 2,  // one .vol with missing slices filled
    kRunVolumes = 3,    // one .vol per unbroken run
};

}  // namespace pelorin
