#pragma once

#include <cstdint>
#include <optional>

#include "cli/series_checks.h"

namespace pelorin::cli {

// The most fill blocks mode filled writes for a series: 16 per slice, and never more than 2^20.
inline constexpr std::uint64_t kFillBlocksPerSlice = 16;
inline constexpr std::uint64_t kMostFillBlocks = std::uint64_t{1} << 20;

// Mode filled's own check of the ordered series and its runs: its gaps would take more fill
// blocks than the most above, which one stray position can make billions. A refusal that
// --as-stored does not lift, naming the largest gap by the files on either side of it.
std::optional<CheckedFinding> checkFillBlocks(const DicomSeries& series, const SliceRuns& runs);

}  // namespace pelorin::cli
