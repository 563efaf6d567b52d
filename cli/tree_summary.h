#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/unreadable_entries.h"
#include "series/tree_scan.h"

namespace pelorin::cli {

// What a scan of a tree met, for the summaries of --index and --batch: "1234 files in 56
// folders, 1200 slices in 12 series; left out: 20 not DICOM, 12 hidden, 1 DICOMDIR" (the
// reasons in a fixed order, those that count none left out; "left out: none").
std::string treeSummary(const TreeScanCounts& counts, std::size_t seriesCount);

// The same, naming the folders and files that could not be read after their counts: "2
// unreadable folders (a/b, c), 1 unreadable file (d/e.dcm)", the first kNamedFirst of each, or
// all with `all`.
std::string treeSummary(const TreeScanCounts& counts, std::size_t seriesCount,
                        const UnreadableEntries& unreadable, bool all);

}  // namespace pelorin::cli
