#pragma once

#include <cstddef>
#include <cstdint>

#include "series/dicom_series.h"
#include "series/slice_geometry.h"
#include "series/space_vector.h"

namespace pelorin {

// Where the blocks of one volume lie in the patient space, as a detached header tells it.
struct VolumePlacement {
    // The Image Position of the first block's slice (the point p n where the series' positions
    // are Slice Locations).
    Vector3 origin{};
    // The unit directions in which the column, the row and the block index grow: the series' row
    // and column direction cosines, and the stacking direction from the first slice to the last.
    Vector3 alongRow{1, 0, 0};
    Vector3 alongColumn{0, 1, 0};
    Vector3 acrossSlices{0, 0, 1};
    // The distance between neighbouring blocks along acrossSlices.
    double sliceStep = 0.0;
    // No slice of the series has an Image Position and an Image Orientation: the origin and the
    // directions are made up, and a header gives the spacings only.
    bool isPlaced = true;
};

// A volume's slice pitch (R of its .vif) and its placement.
struct VolumeGeometry {
    double slicePitch = 0.0;
    VolumePlacement placement;
};

// The volume of `blocks` blocks whose first block holds slice `first` of the series and whose
// last holds slice `last` (fill blocks stand at the absent positions between them):
// - slice pitch |p(last) - p(first)| / (blocks - 1); a volume of one block has the Slice
//   Thickness of its slice (0 where it has none);
// - the stacking direction is n, or -n where p falls from the first slice to the last (or, for
//   equal positions, where the series falls), and the step is the slice pitch; in a sheared
//   series, whose positions do not lie along n, it is the displacement from the first slice's
//   Image Position to the last's, and the step is its length over blocks - 1, so that the
//   sheared grid lies exactly where the slices are.
VolumeGeometry volumeGeometry(const DicomSeries& series, const SeriesGeometry& geometry,
                              std::size_t first, std::size_t last, std::uint64_t blocks);

}  // namespace pelorin
