/*
 * Sorts places by a key made from the measured positions, then moves the slices into that order.
 */
#include "series/position_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "series/slice_geometry.h"

namespace pelorin {

void orderByPosition(DicomSeries& series) {
    const SeriesGeometry geometry = seriesGeometry(series);
    const auto& p = geometry.positions;
    // Along the direction, so that one comparison serves both; NaN compares as the largest.
    const auto key = [&](std::size_t i) { return geometry.isRising ? p[i] : -p[i]; };
    const auto before = [&](std::size_t a, std::size_t b) {
        const double ka = key(a);
        const double kb = key(b);
        // A plain comparison with NaN is false both ways, which would break the consistent
        // ordering that the sort needs.
        if (std::isnan(ka) || std::isnan(kb)) {
            return !std::isnan(ka) && std::isnan(kb);
        }
        return ka < kb;
    };
    std::vector<std::size_t> order(series.slices.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), before);
    // The positions are indexed by the old places, so slices move only once the order is settled.
    std::vector<std::unique_ptr<SliceFields>> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(series.slices[i]));
    }
    series.slices = std::move(sorted);
}

}  // namespace pelorin
