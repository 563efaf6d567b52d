#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "dicom/read_failure.h"
#include "dicom/slice_header.h"

namespace pelorin {

// An entry of the listing that did not become a slice, and why.
struct SkippedEntry {
    std::filesystem::path path;
    ReadFailure reason;
};

// One conversion's series: the candidate paths in listing order, the slices that parsed and the
// entries that did not, each in the order of the paths.
struct DicomSeries {
    std::vector<std::filesystem::path> filePaths;
    std::vector<std::unique_ptr<SliceHeader>> slices;
    std::vector<SkippedEntry> skipped;
};

}  // namespace pelorin
