#include "series/slice_runs.h"

#include <cmath>
#include <limits>

namespace pelorin {

namespace {

// Only a fall of z counts. A NaN difference is no gap, and with a spacing of 0 every strict
// fall is one.
bool isGap(double d, double spacing) {
    return d - spacing > kSpacingTolerance * std::fabs(spacing);
}

}  // namespace

double zOf(const SliceHeader& slice) {
    return slice.imagePosition[2];
}

std::uint32_t spacingSteps(double d, double spacing) {
    const double quotient = d / spacing * (1.0 + kSpacingTolerance);
    constexpr double kLargest = std::numeric_limits<std::uint32_t>::max();
    if (!std::isfinite(quotient) || quotient <= 0.0) {
        return 0;
    }
    if (quotient >= kLargest) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(quotient);
}

std::uint64_t filledVolumeDepth(const SliceRuns& runs) {
    std::uint64_t depth = 0;
    for (const SliceRun& run : runs) {
        depth += std::uint64_t{run.count} + run.missing;
    }
    return depth;
}

void findSliceRuns(const DicomSeries& series, SliceRuns& runs) {
    const auto& slices = series.slices;
    const double spacing = slices.front()->sliceThickness;
    SliceRun open;
    for (std::size_t cur = 0; cur < slices.size(); ++cur) {
        ++open.count;
        const std::size_t next = cur + 1;
        if (next == slices.size()) {
            break;
        }
        const double d = zOf(*slices[cur]) - zOf(*slices[next]);
        if (isGap(d, spacing)) {
            open.end = next;
            open.missing = spacingSteps(d, spacing);
            runs.push_back(open);
            open = SliceRun{next, next, 0, 0};
        }
    }
    open.end = slices.size();
    runs.push_back(open);
}

}  // namespace pelorin
