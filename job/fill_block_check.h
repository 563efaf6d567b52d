#pragma once

#include <cstdint>
#include <optional>

#include "job/series_checks.h"
#include "series/slice_runs.h"

namespace pelorin {

// Mode filled's own check of the ordered series and its runs: its gaps would take more fill
// blocks than the most a filled volume holds (mostFillBlocks), which one stray position can make
// billions. A refusal that
// --as-stored does not lift, naming the largest gap by the files on either side of it.
std::optional<CheckedFinding> checkFillBlocks(const DicomSeries& series, const SliceRuns& runs);

}  // namespace pelorin
