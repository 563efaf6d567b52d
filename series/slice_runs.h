#pragma once

#include <cstdint>

#include "series/dicom_series.h"
#include "series/slice_run.h"

namespace pelorin {

// Positions read from text differ from exact multiples of the spacing in their last bits
// (3.0 - 2.4 is 0.6000000000000001), so a step counts as a gap only when it exceeds the spacing
// by more than this share of it, and the step count gets the same allowance.
inline constexpr double kSpacingTolerance = 1e-6;

// z: the third Image Position value, along which the ordered slices fall.
double zOf(const SliceHeader& slice);

// Cuts the ordered slices of `series` (at least one) into runs wherever z (the third Image
// Position value) falls by more than the first slice's Slice Thickness, and appends them to
// `runs` in slice order.
void findSliceRuns(const DicomSeries& series, SliceRuns& runs);

// The number of spacings in a step d: d / spacing truncated toward zero after the tolerance.
// A quotient that is negative or not finite counts 0; one beyond 32 bits saturates at
// 4294967295, so the filled volume gets as many fill blocks as it can describe rather than a
// wrapped count.
std::uint32_t spacingSteps(double d, double spacing);

// The depth of the gap-filled volume of `runs`: the sum of count + missing, in 64 bits, as no
// sum of 32-bit counts may wrap.
std::uint64_t filledVolumeDepth(const SliceRuns& runs);

}  // namespace pelorin
