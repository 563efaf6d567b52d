#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "dicom/decode_warnings.h"
#include "dicom/read_failure.h"
#include "dicom/slice_fields.h"
#include "dicom/slice_header.h"
#include "platform/list_directory.h"

namespace pelorin {

// An entry of the listing that did not become a slice, why, and the warnings its walk counted
// before it failed.
struct SkippedEntry {
    std::filesystem::path path;
    ReadFailure reason;
    DecodeWarningCounts decodeWarnings{};
};

// One conversion's series: whether its folder could be listed, the candidate paths in listing
// order, the slices that parsed and the entries that did not, each in the order of the paths.
// A conversion's load keeps only the listing's count in filePaths (as many empty paths), and its
// slices as SeriesSlice, the fields a conversion reads; a series made by hand may hold whole
// headers.
struct DicomSeries {
    FolderListing listing;
    std::vector<std::filesystem::path> filePaths;
    std::vector<std::unique_ptr<SliceFields>> slices;
    std::vector<SkippedEntry> skipped;
};

// The first slice of a series that holds one.
inline const SliceFields& firstOf(const DicomSeries& series) {
    return *series.slices.front();
}

}  // namespace pelorin
