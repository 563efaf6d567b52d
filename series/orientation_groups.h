#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "series/series_catalogue.h"
#include "series/space_vector.h"

namespace pelorin {

// The slices of one orientation of a catalogued series.
struct OrientationGroup {
    Vector3 normal;                   // of its first slice
    std::vector<std::size_t> slices;  // places in CataloguedSeries::slices, in the order added
};

// The orientation groups of a series whose slices are all placed (an Image Position and a usable
// Image Orientation each) and lie in several orientations, as the conversion's geometry tells
// them (OrientationGrouping) with the slices met in Instance Number order; the groups in the
// order their first slices are met. Slices of the kinds a conversion leaves out (`leftOutKinds`,
// image_kind bits) have no say: they are given to the first group, whose conversion leaves them
// out and says so. None for a series of one orientation, and for one with a slice that is not
// placed: that is no set of stacks.
std::vector<OrientationGroup> orientationGroupsOf(const CataloguedSeries& series,
                                                  std::uint8_t leftOutKinds = 0);

}  // namespace pelorin
