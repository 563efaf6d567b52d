#pragma once

#include "series/dicom_series.h"

namespace pelorin {

// Builds series.slices and series.skipped from series.filePaths; throws
// std::runtime_error("DICOM File Not Found") when no file parsed.
void loadSeries(DicomSeries& series);

// Stable order by Instance Number.
void orderSeries(DicomSeries& series);

}  // namespace pelorin
