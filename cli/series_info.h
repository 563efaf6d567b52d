#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/slice_order.h"
#include "output/output_path.h"
#include "series/dicom_series.h"
#include "series/slice_run.h"

namespace pelorin::cli {

// Prints the series of `folder` as a conversion would load it, writing nothing: every series
// found, then the slices of the chosen one (all slices without a selector) in `order`, with
// their geometry, gaps and runs. Returns the exit status: 1, with a message on `err`, when no
// slice loads or the selector names no series.
int printSeriesInfo(const NativeText& folder, const std::optional<std::string>& selector,
                    SliceOrder order, std::ostream& out, std::ostream& err);

// What would make a conversion of the ordered series surprising, one line each.
std::vector<std::string> seriesWarnings(const DicomSeries& series, const SliceRuns& runs);

}  // namespace pelorin::cli
