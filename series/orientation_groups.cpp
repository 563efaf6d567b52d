/*
 * Groups the places of a series' slices by the normal of their image plane, without reordering the
 * series itself. Slices of left-out kinds are set aside before the checks, so a localizer without
 * a position does not spoil the result. One other slice without a usable placement, or fewer than
 * two groups, gives an empty result.
 */
#include "series/orientation_groups.h"

#include <algorithm>
#include <numeric>

#include "series/slice_geometry.h"

namespace pelorin {

std::vector<OrientationGroup> orientationGroupsOf(const CataloguedSeries& series,
                                                  std::uint8_t leftOutKinds) {
    const auto& slices = series.slices;
    std::vector<std::size_t> order(slices.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return slices[a].instanceNumber < slices[b].instanceNumber;
    });
    OrientationGrouping grouping;
    std::vector<OrientationGroup> groups;
    std::vector<std::size_t> leftOut;
    for (const std::size_t place : order) {
        const SliceRecord& slice = slices[place];
        if ((slice.imageKinds & leftOutKinds) != 0) {
            leftOut.push_back(place);
            continue;
        }
        if (!slice.isPresent(presence::kImagePosition) ||
            !slice.isPresent(presence::kImageOrientation)) {
            return {};
        }
        const SliceAxes axes = sliceAxes(slice.imageOrientation);
        if (!axes.hasOrientation) {
            return {};
        }
        const std::uint32_t group = grouping.groupOf(axes.normal);
        // Relies on new orientations being numbered in turn from 0: a 2 while two groups exist
        // starts the third.
        if (group == groups.size()) {
            groups.push_back(OrientationGroup{axes.normal, {}});
        }
        groups[group].slices.push_back(place);
    }
    if (groups.size() < 2) {
        return {};
    }
    groups.front().slices.insert(groups.front().slices.end(), leftOut.begin(), leftOut.end());
    for (OrientationGroup& group : groups) {
        // Places came in Instance Number order, with left-out ones last; sorted, 4, 0, 2 becomes
        // 0, 2, 4, the series' own order.
        std::sort(group.slices.begin(), group.slices.end());
    }
    return groups;
}

}  // namespace pelorin
