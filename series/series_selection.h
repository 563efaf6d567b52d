#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dicom/value_padding.h"
#include "series/dicom_series.h"

namespace pelorin {

// The slices of one Series Instance UID in a loaded folder.
struct SeriesGroup {
    std::string seriesInstanceUid;  // without its padding; empty where the slices have none
    std::int32_t seriesNumber = 0;  // of the first slice
    bool hasSeriesNumber = false;
    // Every Series Number its slices give, each once, in the order met (seriesNumber first).
    std::vector<std::int32_t> seriesNumbers;
    std::string modality;
    std::size_t sliceCount = 0;
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
};

// The series of the slices, in the order in which their first slice appears.
std::vector<SeriesGroup> findSeriesGroups(const DicomSeries& series);

// Keeps only the slices of the series that `selector` names: a Series Instance UID, or else a
// Series Number of any of its slices. Returns an empty text on success, or why nothing was kept.
std::string keepSeries(DicomSeries& series, const std::string& selector);

}  // namespace pelorin
