#pragma once

#include <optional>
#include <string>

#include "cli/series_checks.h"
#include "output/volume_formats.h"
#include "series/dicom_series.h"
#include "series/slice_run.h"

namespace pelorin::cli {

// Where the slices differ in Rescale Slope or Intercept and the values are stored ones, a NIfTI
// header can give one pair of them for no volume: a warning that they give 1 and 0.
std::optional<CheckedFinding> checkNiftiScaling(const DicomSeries& series, bool isRescaled);

// Why the conversion of the ordered series writes no NIfTI file (its samples, compressed blocks,
// a size beyond NIfTI-1's), or nothing when it can; its volumes are then written as .vol files.
std::optional<std::string> niftiObstacle(const DicomSeries& series, const SliceRuns& runs,
                                         bool isRescaled, bool isFilled);

}  // namespace pelorin::cli
