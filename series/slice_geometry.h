#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "series/dicom_series.h"
#include "series/space_vector.h"

namespace pelorin {

// Positions are written as decimal text of a few digits, so the slices of a series stacked along
// their normal still lean from it by a trace; only beyond this angle is the series tilted.
inline constexpr double kTiltToleranceDegrees = 0.01;
// Slices whose normals differ by more than this lie in different orientations: no one stack.
inline constexpr double kOrientationToleranceDegrees = 0.5;

// The directions of one slice's pixel grid: its row and column direction cosines, normalised, and
// their cross product, the slice normal n. Without a usable Image Orientation (absent, or a zero
// or not finite cross product) they are the axes of the patient space, n = (0, 0, 1).
struct SliceAxes {
    Vector3 alongRow{1, 0, 0};
    Vector3 alongColumn{0, 1, 0};
    Vector3 normal{0, 0, 1};
    bool hasOrientation = false;
};

SliceAxes sliceAxes(const SliceFields& slice);
// The same of an Image Orientation's six direction cosines, where the slice has one.
SliceAxes sliceAxes(const std::array<double, 6>& cosines);

// The orientation groups of slice normals met one after the other: a normal joins the first group
// whose first normal lies within kOrientationToleranceDegrees of it, or begins a group of its own.
class OrientationGrouping {
  public:
    // The group of `normal` (a unit vector), from 0 in the order the groups began.
    std::uint32_t groupOf(const Vector3& normal);
    // The first normal of each group.
    const std::vector<Vector3>& normals() const { return normals_; }

  private:
    std::vector<Vector3> normals_;
};

// Where the ordered slices of a series lie along their normal: what the runs, the slice pitch of
// every writer, the detached headers and --info are made from, measured once per series.
struct SeriesGeometry {
    // The first slice's axes.
    SliceAxes axes;
    // The first slice has no Image Position, so each slice's position is its Slice Location.
    bool usesSliceLocation = false;
    // p of every slice in series order: its Image Position · n, or its Slice Location.
    std::vector<double> positions;
    // The series runs from its first slice to its last: rising p, or falling (also where the two
    // are equal).
    bool isRising = false;
    // With three slices or more, the lower median of the steps that are positive; NaN with fewer
    // slices or without a positive step.
    double typicalStep = std::numeric_limits<double>::quiet_NaN();
    // What gaps are measured by: the typical step where there is one, else the first slice's
    // Slice Thickness.
    double spacing = 0.0;
    // The angle in degrees between n and the displacement from the first slice's Image Position
    // to the last's; 0 where they are equal or the positions are Slice Locations.
    double tiltDegrees = 0.0;
    // The slices that have an Image Position and a usable Image Orientation: placed in the
    // patient space.
    std::size_t placedSlices = 0;
    // How many orientations the placed slices lie in: groups whose normals lie within
    // kOrientationToleranceDegrees of the group's first; 1 for a stack, 0 with no placed slice.
    std::size_t orientations = 0;
    // Of each slice in series order: the group of its orientation, from 0 (the first placed
    // slice's); kUnplaced for a slice that is not placed.
    static constexpr std::uint32_t kUnplaced = 0xFFFFFFFFu;
    std::vector<std::uint32_t> orientationGroups;

    // The step d from slice i to slice i + 1, in the series' direction: positive along it.
    double stepAfter(std::size_t i) const;
    bool hasTypicalStep() const;
    // The positions do not lie along n: the volume is stacked as stored, and so sheared.
    // Only a stack of one orientation can be sheared.
    bool isSheared() const { return tiltDegrees > kTiltToleranceDegrees && orientations <= 1; }
    bool isPlaced() const { return placedSlices != 0; }
};

// Measures the ordered slices of `series` (at least one).
SeriesGeometry seriesGeometry(const DicomSeries& series);

// The lower of the two middle values for an even count (with one gap among three slices the
// steps are s and 2s, and their mean would hide the gap); NaN for no values.
double lowerMedian(std::vector<double> values);

}  // namespace pelorin
