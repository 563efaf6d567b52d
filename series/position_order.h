#pragma once

#include "series/dicom_series.h"

namespace pelorin {

// Orders the slices of a series ordered by Instance Number (at least one) by their position p
// instead, for series whose Instance Numbers are missing or disagree with their positions: in
// the direction in which the Instance Number order runs (rising where its last slice's p is
// above its first's, else falling). Slices of equal position keep their order; those whose
// position is not a number go last.
void orderByPosition(DicomSeries& series);

}  // namespace pelorin
