#pragma once

#include "output/modality_rescale.h"
#include "series/dicom_series.h"

namespace pelorin {

// Whether the series' samples can be written as modality values, and the range those span,
// found before anything is written: every slice has one sample per pixel (a slice without
// Samples per Pixel counts as one), the samples are 1 to 4 bytes wide (the width of the series'
// first slice), every Rescale Slope and Intercept is a finite number, and a value pass over
// every slice's block of S bytes finds rounded values within 16 bits signed only. A block's zero
// bytes where its file falls short are stored samples of 0, which rescale like any other. Throws
// RescaleRefusal, or the SliceReadError of a slice that cannot be read.
ModalityRescale checkRescale(const DicomSeries& series);

}  // namespace pelorin
