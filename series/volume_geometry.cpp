/*
 * Derives a volume's spacing and placement from its first and last slice alone; the slices between
 * them are not looked at. The result starts as a stack along the series' normal, is turned round
 * where the positions fall, and for a sheared series takes the line between the two Image
 * Positions instead.
 */
#include "series/volume_geometry.h"

#include <cmath>

namespace pelorin {

VolumeGeometry volumeGeometry(const DicomSeries& series, const SeriesGeometry& geometry,
                              std::size_t first, std::size_t last, std::uint64_t blocks) {
    const SliceFields& firstSlice = *series.slices[first];
    const SliceFields& lastSlice = *series.slices[last];
    const Vector3& n = geometry.axes.normal;
    const double rise = geometry.positions[last] - geometry.positions[first];

    VolumeGeometry volume;
    VolumePlacement& placement = volume.placement;
    placement.origin =
        geometry.usesSliceLocation ? geometry.positions[first] * n : firstSlice.imagePosition;
    placement.alongRow = geometry.axes.alongRow;
    placement.alongColumn = geometry.axes.alongColumn;
    placement.acrossSlices = n;
    placement.isPlaced = geometry.isPlaced();
    // One block has no neighbour to measure to; returning here also keeps blocks - 1 from being 0
    // or wrapping below.
    if (blocks <= 1) {
        volume.slicePitch = firstSlice.sliceThickness;
        placement.sliceStep = volume.slicePitch;
        return volume;
    }
    const double steps = static_cast<double>(blocks - 1);
    volume.slicePitch = std::fabs(rise) / steps;
    placement.sliceStep = volume.slicePitch;
    const bool isRising = rise > 0.0 || (rise == 0.0 && geometry.isRising);
    if (!isRising) {
        placement.acrossSlices = -1.0 * n;
    }
    if (geometry.isSheared()) {
        const Vector3 displacement = lastSlice.imagePosition - firstSlice.imagePosition;
        const double size = length(displacement);
        // Two slices at one place, or a length that is not finite, give no direction, so the
        // normal and the pitch set above stay. Only the step changes here: with 6 blocks, a rise
        // of 30 and a displacement 50 long, the pitch stays 6 and the step becomes 10.
        if (size > 0.0 && std::isfinite(size)) {
            placement.acrossSlices = (1.0 / size) * displacement;
            placement.sliceStep = size / steps;
        }
    }
    return volume;
}

}  // namespace pelorin
