/*
 * Fills a series with slices parsed from its files, refusing one where none parsed, and sorts the
 * slices by Instance Number for the planning that follows.
 */
#include "series/series_loading.h"

#include <algorithm>
#include <stdexcept>

#include "series/slice_loading.h"

namespace pelorin {

void loadSeries(DicomSeries& series) {
    parseSliceFiles(series.filePaths, series.slices, series.skipped);
    if (series.slices.empty()) {
        throw std::runtime_error("DICOM File Not Found");
    }
}

void loadSeries(DicomSeries& series, const std::vector<NativeText>& listed) {
    parseSliceFiles(listed, series.slices, series.skipped);
    // Set before the empty check, so the count stands even when the call throws.
    series.filePaths.resize(listed.size());
    if (series.slices.empty()) {
        throw std::runtime_error("DICOM File Not Found");
    }
}

void orderSeries(DicomSeries& series) {
    std::stable_sort(series.slices.begin(), series.slices.end(), [](const auto& a, const auto& b) {
        return a->instanceNumber < b->instanceNumber;
    });
}

}  // namespace pelorin
