#pragma once

#include <cstddef>
#include <string>

#include "series/tree_scan.h"

namespace pelorin::cli {

// What a scan of a tree met, for the summaries of --index and --batch: "1234 files in 56
// folders, 1200 slices in 12 series; left out: 20 not DICOM, 12 hidden, 1 DICOMDIR" (the
// reasons in a fixed order, those that count none left out; "left out: none").
std::string treeSummary(const TreeScanCounts& counts, std::size_t seriesCount);

}  // namespace pelorin::cli
