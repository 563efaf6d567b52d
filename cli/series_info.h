#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "output/output_path.h"
#include "series/slice_order.h"

namespace pelorin::cli {

// Prints the series of `folder` as a conversion would load it, writing nothing: every series
// found, then the slices of the chosen one (all slices without a selector) in `order`, with
// their geometry, gaps and runs, why entries were skipped, and each finding of the series'
// checks as a warning; `verbose` names every file. Returns the exit status: 1, with a message
// on `err`, when no slice loads or the selector names no series.
int printSeriesInfo(const NativeText& folder, const std::optional<std::string>& selector,
                    SliceOrder order, bool verbose, std::ostream& out, std::ostream& err);

}  // namespace pelorin::cli
