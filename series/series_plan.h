#pragma once

#include <vector>

#include "series/dicom_series.h"
#include "series/repeated_volumes.h"
#include "series/series_findings.h"
#include "series/slice_geometry.h"
#include "series/slice_order.h"
#include "series/slice_run.h"

namespace pelorin {

// What a conversion, --info and each series of a batch know of a series before anything is
// written: its geometry, measured once in the final order, the runs cut from it, and what the
// checks found of it (checkSeries).
struct SeriesPlan {
    SeriesGeometry geometry;
    SliceRuns runs;
    // The volumes of a series that covers its positions several times.
    RepeatedVolumes volumes;
    std::vector<SeriesFinding> findings;
};

// Orders the slices of `series` (at least one) by Instance Number, then by position where
// `order` says so, and plans it.
SeriesPlan planSeries(DicomSeries& series, SliceOrder order);

}  // namespace pelorin
