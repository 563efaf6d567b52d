#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "dicom/slice_header.h"

namespace pelorin {

// One conversion's series: the candidate paths in listing order, and the slices that parsed.
struct DicomSeries {
    std::vector<std::filesystem::path> filePaths;
    std::vector<std::unique_ptr<SliceHeader>> slices;
};

}  // namespace pelorin
