#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "output/output_path.h"
#include "series/slice_order.h"

namespace pelorin::cli {

// Prints the series of `folder` as a conversion would load it, writing nothing: every series
// found, then the slices of the chosen one (all slices without a selector) in `order`, with
// their geometry, gaps and runs, why entries were skipped, and each finding of the series'
// checks as a warning; `verbose` names every file. The slices of the kinds `skippedKinds`
// (image_kind bits, --skip) are listed as left out, and left out of the rest; without them, the
// slices of those kinds are listed all the same. Returns the exit status: 1, with a message
// on `err`, when no slice loads or the selector names no series.
int printSeriesInfo(const NativeText& folder, const std::optional<std::string>& selector,
                    SliceOrder order, std::uint8_t skippedKinds, bool verbose, std::ostream& out,
                    std::ostream& err);

}  // namespace pelorin::cli
