#pragma once

#include <vector>

#include "platform/native_text.h"
#include "series/dicom_series.h"

namespace pelorin {

// Builds series.slices and series.skipped from series.filePaths; throws
// std::runtime_error("DICOM File Not Found") when no file parsed.
void loadSeries(DicomSeries& series);
// The same from the paths `listed` as text, which a large folder holds in a fraction of the
// memory; series.filePaths then keeps the listing's count only (as many empty paths).
void loadSeries(DicomSeries& series, const std::vector<NativeText>& listed);

// Stable order by Instance Number.
void orderSeries(DicomSeries& series);

}  // namespace pelorin
