#pragma once

#include <cstdint>

#include "series/dicom_series.h"
#include "series/slice_geometry.h"
#include "series/slice_run.h"

namespace pelorin {

// Cuts the ordered slices of `series` (at least one) into runs wherever a step between
// neighbouring slices leaves at least one slice position empty (a gap: the run's `missing` says
// how many) or, where the series has a typical step, changes the spacing (the run's `missing` is
// 0, and the next run's spacing is that step), as `geometry` (measured from the same series)
// tells positions, direction and spacing, and appends them to `runs` in slice order.
void findSliceRuns(const DicomSeries& series, const SeriesGeometry& geometry, SliceRuns& runs);

// The slice positions left empty by a step d in the series' direction, with `spacing` from one
// position to the next: round(d / spacing) - 1, where rounding to the nearest whole step absorbs
// the jitter of positions written as decimal text. A step against the direction, of zero length
// or not finite, and a spacing that is zero, negative or not finite leave none. A count beyond
// 32 bits saturates at 4294967295, so the filled volume gets as many fill blocks as it can
// describe rather than a wrapped count.
std::uint32_t absentSlices(double d, double spacing);

// What a step d in the series' direction is, with `spacing` from one position to the next: a
// gap where it lies within a tenth of the spacing of a whole multiple of 2 or more (absent
// slices: the multiple less one, as absentSlices counts them), a change of spacing where it is
// otherwise longer than 1.1 spacings (a series of 4 mm slices, then 7 mm ones), and else a step
// of the series. A spacing that is zero, negative or not finite, and a step against the
// direction, of zero length or not finite, are steps of the series.
inline constexpr double kStepTolerance = 0.1;  // of the spacing
struct StepKind {
    std::uint32_t absent = 0;  // a gap where not 0
    bool changesSpacing = false;
    bool cutsRun() const { return absent != 0 || changesSpacing; }
};
StepKind stepKind(double d, double spacing);

// The depth of the gap-filled volume of `runs`: the sum of count + missing, in 64 bits, as no
// sum of 32-bit counts may wrap.
std::uint64_t filledVolumeDepth(const SliceRuns& runs);

// The most fill blocks a gap-filled volume of `slices` slices holds: 16 per slice, and never more
// than 2^20, as one stray position can make a gap of billions.
inline constexpr std::uint64_t kFillBlocksPerSlice = 16;
inline constexpr std::uint64_t kMostFillBlocks = std::uint64_t{1} << 20;
std::uint64_t mostFillBlocks(std::uint64_t slices);

// The fill blocks of `runs`: the sum of their missing slices, in 64 bits.
std::uint64_t fillBlocksOf(const SliceRuns& runs);

}  // namespace pelorin
