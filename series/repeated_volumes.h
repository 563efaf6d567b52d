#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "series/dicom_series.h"
#include "series/slice_geometry.h"
#include "series/volume_dimensions.h"

namespace pelorin {

// Positions within this distance of each other are one position (decimal text keeps a few
// digits).
inline constexpr double kSamePositionMm = 0.01;

// A series that covers the same positions K > 1 times (diffusion directions, time points, echoes):
// K volumes of N slices. Where the values of a dimension attribute (or of two together) tell the
// volumes apart, each holding every position once, volume k holds the slices of the k-th value
// (volumeDimensions() tells which is tried first); else the k-th slice at each position, in
// series order, belongs to volume k.
struct RepeatedVolumes {
    std::size_t volumes = 1;    // K; 1 for a series of one volume
    std::size_t positions = 0;  // N
    // The places of each volume's slices in the series, in series order; empty for one volume.
    std::vector<std::vector<std::size_t>> places;
    // The dimensions whose values split them, one or two; none where the positions do.
    std::vector<VolumeDimension> splitBy;
    // Of volumes split by one temporal dimension: the time from one volume to the next in ms,
    // where the slices tell it (volumeTimeStep); NaN where they do not.
    double timeStep = std::numeric_limits<double>::quiet_NaN();

    bool isRepeated() const { return volumes > 1; }
    // Volumes of one temporal dimension: time points.
    bool isTimeSeries() const { return splitBy.size() == 1 && isTemporal(splitBy.front()); }
};

// What the ordered `series` (of at least one slice, in one orientation), measured as `geometry`,
// tells of its volumes: K where every position of two or more holds exactly K slices, else one
// volume.
RepeatedVolumes findRepeatedVolumes(const DicomSeries& series, const SeriesGeometry& geometry);

}  // namespace pelorin
