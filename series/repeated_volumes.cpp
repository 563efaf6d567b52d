#include "series/repeated_volumes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "series/volume_time_step.h"

namespace pelorin {

namespace {

// The ranks of one dimension's values, slice by slice, and how many values it has; none where a
// slice has no value of it. Each dimension is ranked once for all the candidates it is part of.
struct Ranked {
    bool isGiven = false;
    std::vector<std::uint32_t> ranks;
    std::uint32_t distinct = 0;
};

// The volume of each slice by the values of `dimensions`, ranked as their first, then their
// second; none where a slice has no value of one, or where they do not give `volumes` volumes
// that hold each of the `positions` positions (the position of each slice, `positionOf`) once.
std::optional<std::vector<std::uint32_t>> volumesByValues(
    const std::vector<const Ranked*>& dimensions, const std::vector<std::uint32_t>& positionOf,
    std::size_t volumes, std::size_t positions) {
    std::vector<std::uint64_t> volumeOf(positionOf.size(), 0);
    for (const Ranked* ranked : dimensions) {
        if (!ranked->isGiven || ranked->distinct < 2 || ranked->distinct > volumes) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < volumeOf.size(); ++i) {
            volumeOf[i] = volumeOf[i] * ranked->distinct + ranked->ranks[i];
        }
    }
    // The values (or pairs of them) that occur, numbered in their order.
    std::vector<std::uint64_t> taken(volumeOf);
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    if (taken.size() != volumes) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> numbered(volumeOf.size());
    std::vector<bool> isCovered(volumes * positions, false);
    for (std::size_t i = 0; i < volumeOf.size(); ++i) {
        numbered[i] = static_cast<std::uint32_t>(
            std::lower_bound(taken.begin(), taken.end(), volumeOf[i]) - taken.begin());
        const std::size_t cell = std::size_t{numbered[i]} * positions + positionOf[i];
        if (isCovered[cell]) {
            return std::nullopt;  // a position twice in one volume
        }
        isCovered[cell] = true;
    }
    return numbered;
}

// The dimensions tried, each alone in their order, then each two together.
std::vector<std::vector<VolumeDimension>> candidates() {
    const std::vector<VolumeDimension>& all = volumeDimensions();
    std::vector<std::vector<VolumeDimension>> tried;
    for (const VolumeDimension d : all) {
        tried.push_back({d});
    }
    for (std::size_t a = 0; a < all.size(); ++a) {
        for (std::size_t b = a + 1; b < all.size(); ++b) {
            tried.push_back({all[a], all[b]});
        }
    }
    return tried;
}

}  // namespace

RepeatedVolumes findRepeatedVolumes(const DicomSeries& series, const SeriesGeometry& geometry) {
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
    if (series.slices.size() == p.size()) {
        std::vector<std::uint32_t> positionOf(p.size());
        for (std::size_t position = 0; position < atPosition.size(); ++position) {
            for (const std::size_t place : atPosition[position]) {
                positionOf[place] = static_cast<std::uint32_t>(position);
            }
        }
        std::vector<Ranked> ranked(volumeDimensions().size());
        for (std::size_t d = 0; d < ranked.size(); ++d) {
            ranked[d].isGiven =
                rankValues(series, volumeDimensions()[d], ranked[d].ranks, ranked[d].distinct);
        }
        for (const std::vector<VolumeDimension>& dimensions : candidates()) {
            std::vector<const Ranked*> parts;
            for (const VolumeDimension dimension : dimensions) {
                parts.push_back(&ranked[static_cast<std::size_t>(dimension)]);
            }
            const auto volumeOf = volumesByValues(parts, positionOf, volumes, found.positions);
            if (!volumeOf) {
                continue;
            }
            for (std::size_t place = 0; place < volumeOf->size(); ++place) {
                found.places[(*volumeOf)[place]].push_back(place);
            }
            found.splitBy = dimensions;
            if (found.isTimeSeries()) {
                found.timeStep = volumeTimeStep(series, found.places);
            }
            return found;
        }
    }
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
