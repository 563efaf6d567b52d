/*
 * Measures how the ordered slices of a series lie in space. seriesGeometry takes the axes from the
 * first slice, projects the slices to positions on its normal, and derives direction, steps,
 * spacing, orientation groups and tilt in that order, as the later values read the earlier ones. A
 * series whose first slice has no Image Position is measured by Slice Location throughout, and its
 * tilt stays 0.
 */
#include "series/slice_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelorin {

namespace {

bool isFinite(const Vector3& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

Vector3 normalised(const Vector3& v) {
    return (1.0 / length(v)) * v;
}

double positionOf(const SliceFields& slice, const SeriesGeometry& geometry) {
    return geometry.usesSliceLocation ? slice.sliceLocation
                                      : dot(slice.imagePosition, geometry.axes.normal);
}

// The angle between the line of `displacement` and n, from its parts along and across n.
double tiltOf(const Vector3& displacement, const Vector3& normal) {
    // The absolute value makes a series running against the normal tilt like one running along it,
    // so the angle lies between 0 and 90 degrees. With 10 along and 1 across it is about 5.7
    // degrees.
    const double along = std::fabs(dot(displacement, normal));
    const double across = length(cross(displacement, normal));
    if (!std::isfinite(along) || !std::isfinite(across) || (along == 0.0 && across == 0.0)) {
        return 0.0;
    }
    return std::atan2(across, along) * 180.0 / std::numbers::pi;
}

// The orientation group of every slice, as SeriesGeometry tells them.
void groupOrientations(const DicomSeries& series, SeriesGeometry& geometry) {
    OrientationGrouping grouping;
    geometry.orientationGroups.reserve(series.slices.size());
    for (const auto& slice : series.slices) {
        const SliceAxes axes = sliceAxes(*slice);
        // An unplaced slice still gets an entry, which keeps orientationGroups parallel to
        // series.slices.
        if (!slice->isPresent(presence::kImagePosition) || !axes.hasOrientation) {
            geometry.orientationGroups.push_back(SeriesGeometry::kUnplaced);
            continue;
        }
        ++geometry.placedSlices;
        geometry.orientationGroups.push_back(grouping.groupOf(axes.normal));
    }
    geometry.orientations = grouping.normals().size();
}

}  // namespace

std::uint32_t OrientationGrouping::groupOf(const Vector3& normal) {
    // For unit vectors the dot product is the cosine of their angle, so 0.5 degrees becomes a
    // lower bound of about 0.99996. Opposite normals give -1 and fall into different groups.
    static const double most = std::cos(kOrientationToleranceDegrees * std::numbers::pi / 180.0);
    auto group = std::find_if(normals_.begin(), normals_.end(),
                              [&](const Vector3& n) { return dot(n, normal) >= most; });
    if (group == normals_.end()) {
        normals_.push_back(normal);
        group = normals_.end() - 1;
    }
    return static_cast<std::uint32_t>(group - normals_.begin());
}

SliceAxes sliceAxes(const SliceFields& slice) {
    if (!slice.isPresent(presence::kImageOrientation)) {
        return SliceAxes{};
    }
    return sliceAxes(slice.imageOrientation);
}

SliceAxes sliceAxes(const std::array<double, 6>& c) {
    SliceAxes axes;
    const Vector3 row{c[0], c[1], c[2]};
    const Vector3 column{c[3], c[4], c[5]};
    const Vector3 normal = cross(row, column);
    const double size = length(normal);
    // Zero or parallel directions have a cross product of length 0. Returning here leaves the
    // default axes whole and avoids dividing by zero below.
    if (!isFinite(normal) || !std::isfinite(size) || size == 0.0) {
        return axes;
    }
    axes.alongRow = normalised(row);
    axes.alongColumn = normalised(column);
    axes.normal = (1.0 / size) * normal;
    axes.hasOrientation = true;
    return axes;
}

double lowerMedian(std::vector<double> values) {
    if (values.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Four values give index 1 and five give index 2. The values must hold no NaN, which would
    // break the ordering that nth_element needs.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double SeriesGeometry::stepAfter(std::size_t i) const {
    // The caller must keep i + 1 below positions.size(), as nothing checks it here.
    const double d = positions[i + 1] - positions[i];
    return isRising ? d : -d;
}

bool SeriesGeometry::hasTypicalStep() const {
    return std::isfinite(typicalStep);
}

SeriesGeometry seriesGeometry(const DicomSeries& series) {
    const auto& slices = series.slices;
    const SliceFields& first = *slices.front();
    const SliceFields& last = *slices.back();
    SeriesGeometry geometry;
    geometry.axes = sliceAxes(first);
    geometry.usesSliceLocation = !first.isPresent(presence::kImagePosition);
    geometry.positions.reserve(slices.size());
    for (const auto& slice : slices) {
        geometry.positions.push_back(positionOf(*slice, geometry));
    }
    // This has to be set before the loop below, because stepAfter reads it for the sign. Positions
    // 30, 25, 15 are falling and give the steps 5 and 10, whose lower median is 5.
    geometry.isRising = geometry.positions.back() > geometry.positions.front();

    if (slices.size() >= 3) {
        std::vector<double> positiveSteps;
        for (std::size_t i = 0; i + 1 < slices.size(); ++i) {
            const double d = geometry.stepAfter(i);
            // Slices at the same position, steps back against the direction and values that are
            // not finite do not count towards the typical step.
            if (d > 0.0 && std::isfinite(d)) {
                positiveSteps.push_back(d);
            }
        }
        geometry.typicalStep = lowerMedian(std::move(positiveSteps));
    }
    geometry.spacing = geometry.hasTypicalStep() ? geometry.typicalStep : first.sliceThickness;
    groupOrientations(series, geometry);
    if (!geometry.usesSliceLocation) {
        geometry.tiltDegrees =
            tiltOf(last.imagePosition - first.imagePosition, geometry.axes.normal);
    }
    return geometry;
}

}  // namespace pelorin
