#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "job/conversion_mode.h"
#include "series/series_findings.h"

namespace pelorin {

// Why the window converts a series into no volume: its slices are no stack.
struct VolumeRefusal {
    // The orientations the placed slices lie in; 0 where slices without a position or an
    // orientation are mixed among placed ones.
    std::size_t orientations = 0;
    std::filesystem::path file;  // the first slice outside the stack; empty where none is named
};

// What the window refuses of the findings of a series in `mode`: a series whose slices lie in
// several orientations, or are placed and unplaced together, refused as the command line refuses
// it without --as-stored, for the modes of volumes. Every other finding converts as it always
// has; none for one stack.
std::optional<VolumeRefusal> volumeRefusalOf(const std::vector<SeriesFinding>& findings,
                                             ConversionMode mode);

}  // namespace pelorin
