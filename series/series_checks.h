#pragma once

#include <vector>

#include "series/dicom_series.h"
#include "series/repeated_volumes.h"
#include "series/series_findings.h"
#include "series/slice_geometry.h"
#include "series/slice_run.h"

namespace pelorin {

// The ordered series (at least one slice) with what was measured of it, as the checks read it.
struct MeasuredSeries {
    const DicomSeries& series;
    const SeriesGeometry& geometry;
    const SliceRuns& runs;
    const RepeatedVolumes& volumes;
};

// Every check of the series, in a fixed order: the skipped files, the folder's series, the
// pixel data, copies, samples, the positions, the reader's warnings, and last the fill blocks
// that a filled volume of the runs would take.
std::vector<SeriesFinding> checkSeries(const MeasuredSeries& measured);

}  // namespace pelorin
