#pragma once

#include <optional>
#include <string>

#include "series/dicom_series.h"
#include "series/slice_run.h"

namespace pelorin {

// Why the conversion of the ordered series writes no NIfTI file (its samples, compressed blocks,
// a size beyond NIfTI-1's), or nothing when it can; its volumes are then written as .vol files.
std::optional<std::string> niftiObstacle(const DicomSeries& series, const SliceRuns& runs,
                                         bool isRescaled, bool isFilled);

}  // namespace pelorin
