#include "series/slice_runs.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace pelorin {

std::uint32_t absentSlices(double d, double spacing) {
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !(d > 0.0) || !std::isfinite(d)) {
        return 0;
    }
    const double steps = std::round(d / spacing);
    constexpr auto kMost = std::numeric_limits<std::uint32_t>::max();
    if (!(steps >= 2.0)) {
        return 0;
    }
    if (steps - 1.0 >= static_cast<double>(kMost)) {
        return kMost;
    }
    return static_cast<std::uint32_t>(steps - 1.0);
}

std::uint64_t filledVolumeDepth(const SliceRuns& runs) {
    std::uint64_t depth = 0;
    for (const SliceRun& run : runs) {
        depth += std::uint64_t{run.count} + run.missing;
    }
    return depth;
}

std::uint64_t mostFillBlocks(std::uint64_t slices) {
    return std::min(kFillBlocksPerSlice * slices, kMostFillBlocks);
}

std::uint64_t fillBlocksOf(const SliceRuns& runs) {
    std::uint64_t fill = 0;
    for (const SliceRun& run : runs) {
        fill += run.missing;
    }
    return fill;
}

void findSliceRuns(const DicomSeries& series, const SeriesGeometry& geometry, SliceRuns& runs) {
    const auto& slices = series.slices;
    SliceRun open;
    for (std::size_t cur = 0; cur < slices.size(); ++cur) {
        ++open.count;
        const std::size_t next = cur + 1;
        if (next == slices.size()) {
            break;
        }
        const std::uint32_t absent = absentSlices(geometry.stepAfter(cur), geometry.spacing);
        if (absent != 0) {
            open.end = next;
            open.missing = absent;
            runs.push_back(open);
            open = SliceRun{next, next, 0, 0};
        }
    }
    open.end = slices.size();
    runs.push_back(open);
}

}  // namespace pelorin
