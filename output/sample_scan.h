#pragma once

#include <cstdint>

#include "output/sample_format.h"

namespace pelorin {

struct IntensityRange {
    std::int64_t largest;
    std::int64_t smallest;
};

// Widens `range` to the first `samples` samples of `bytes`, each read as `format` reads it.
// The common widths go through word loops that the compiler can vectorise, since a gap-filled
// volume scans every sample of the series before it writes anything.
void scanSamples(const SampleFormat& format, const char* bytes, std::uint64_t samples,
                 IntensityRange& range);

}  // namespace pelorin
