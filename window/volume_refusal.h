#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "job/conversion_mode.h"
#include "job/series_job.h"

namespace pelorin {

// Why the window converts a series into no volume: its slices are no stack.
struct VolumeRefusal {
    // The orientations the placed slices lie in; 0 where slices without a position or an
    // orientation are mixed among placed ones.
    std::size_t orientations = 0;
    std::filesystem::path file;  // the first slice outside the stack; empty where none is named
};

// What the window refuses of a series in `mode`, told the findings its conversion hears before
// anything is written: a series whose slices lie in several orientations, or are placed and
// unplaced together, refused as the command line refuses it without --as-stored, for the modes of
// volumes. Every other finding converts as it always has; none for one stack.
std::optional<VolumeRefusal> volumeRefusalOf(const SeriesFindings& heard, ConversionMode mode);

}  // namespace pelorin
