#include "series/repeated_volumes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pelorin {

RepeatedVolumes findRepeatedVolumes(const SeriesGeometry& geometry) {
    RepeatedVolumes found;
    const std::vector<double>& p = geometry.positions;
    if (p.size() < 2 || geometry.orientations > 1 ||
        !std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); })) {
        return found;
    }
    std::vector<std::size_t> byPosition(p.size());
    std::iota(byPosition.begin(), byPosition.end(), std::size_t{0});
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
    // The slices of each position, as places in the series.
    std::vector<std::vector<std::size_t>> atPosition;
    for (const std::size_t place : byPosition) {
        if (atPosition.empty() || p[place] - p[atPosition.back().front()] > kSamePositionMm) {
            atPosition.emplace_back();
        }
        atPosition.back().push_back(place);
    }
    // One position taken K times is a single slice's time series: one stack of K, as ever.
    const std::size_t volumes = atPosition.front().size();
    if (volumes < 2 || atPosition.size() < 2 ||
        std::any_of(atPosition.begin(), atPosition.end(),
                    [&](const auto& slices) { return slices.size() != volumes; })) {
        return found;
    }
    found.volumes = volumes;
    found.positions = atPosition.size();
    found.places.assign(volumes, {});
    for (auto& slices : atPosition) {
        std::sort(slices.begin(), slices.end());
        for (std::size_t k = 0; k < volumes; ++k) {
            found.places[k].push_back(slices[k]);
        }
    }
    for (auto& places : found.places) {
        std::sort(places.begin(), places.end());
    }
    return found;
}

}  // namespace pelorin
