#pragma once

#include <cstddef>
#include <vector>

#include "series/slice_geometry.h"

namespace pelorin {

// Positions within this distance of each other are one position (decimal text keeps a few
// digits).
inline constexpr double kSamePositionMm = 0.01;

// A series that covers the same positions K > 1 times (diffusion directions, time points, echoes):
// K volumes of N slices. The k-th slice at each position, in series order, belongs to volume k.
struct RepeatedVolumes {
    std::size_t volumes = 1;    // K; 1 for a series of one volume
    std::size_t positions = 0;  // N
    // The places of each volume's slices in the series, in series order; empty for one volume.
    std::vector<std::vector<std::size_t>> places;

    bool isRepeated() const { return volumes > 1; }
};

// What `geometry` (of a series of at least one slice, in one orientation) tells of its volumes:
// K where every position of two or more holds exactly K slices, else one volume.
RepeatedVolumes findRepeatedVolumes(const SeriesGeometry& geometry);

}  // namespace pelorin
