/*
 * Splits a series' ordered slices into unbroken runs and sizes the volume that results once gaps
 * are filled. findSliceRuns walks the steps between neighbours and has stepKind judge each against
 * the open run's spacing; stepKind in turn takes its count of empty positions from absentSlices.
 * The depth and fill totals are then sums over the finished runs.
 */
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
    // Tested before the cast, since converting a double beyond the 32-bit range is undefined; an
    // infinite quotient ends here too.
    if (steps - 1.0 >= static_cast<double>(kMost)) {
        return kMost;
    }
    return static_cast<std::uint32_t>(steps - 1.0);
}

StepKind stepKind(double d, double spacing) {
    const std::uint32_t absent = absentSlices(d, spacing);
    if (absent != 0) {
        // Past 2^53 spacings no double tells a whole multiple from its neighbours: a gap.
        const double multiple = std::round(d / spacing);
        // A trace more than a tenth, so that a step written as 1.9 of 1 is within it.
        const bool isWhole = std::fabs(d - multiple * spacing) <= (kStepTolerance + 1e-9) * spacing;
        // With spacing 4, a step of 7 rounds to 2 multiples but lies 1 from 8, over the 0.4
        // allowed, so it falls through to a change of spacing.
        if (isWhole || multiple >= 9007199254740992.0) {
            return {absent, false};
        }
    }
    const bool isLonger = spacing > 0.0 && std::isfinite(spacing) && std::isfinite(d) &&
                          d > (1.0 + kStepTolerance + 1e-9) * spacing;
    return {0, isLonger};
}

std::uint64_t filledVolumeDepth(const SliceRuns& runs) {
    std::uint64_t depth = 0;
    for (const SliceRun& run : runs) {
        depth += std::uint64_t{run.count} + run.missing;
    }
    return depth;
}

std::uint64_t mostFillBlocks(std::uint64_t slices) {
    // The cap takes over from 65536 slices on.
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
    // Only a series whose steps were measured can change them.
    const bool measured = geometry.hasTypicalStep();
    SliceRun open;
    open.spacing = geometry.spacing;
    for (std::size_t cur = 0; cur < slices.size(); ++cur) {
        ++open.count;
        const std::size_t next = cur + 1;
        if (next == slices.size()) {
            break;
        }
        const double d = geometry.stepAfter(cur);
        StepKind step = stepKind(d, open.spacing);
        step.changesSpacing = step.changesSpacing && measured;
        if (step.cutsRun()) {
            open.end = next;
            open.missing = step.absent;
            runs.push_back(open);
            // The count starts at 0 because the loop adds the slice at `next` on its coming pass.
            // Positions 0, 4, 8, 15, 22 give runs [0, 3) and [3, 5), the second with spacing 7.
            open = SliceRun{next, next, 0, 0, step.changesSpacing ? d : open.spacing};
        }
    }
    open.end = slices.size();
    runs.push_back(open);
}

}  // namespace pelorin
