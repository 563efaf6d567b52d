#pragma once

#include <string>

#include "series/dicom_series.h"

namespace pelorin::cli {

// What --info says of the series' transfer syntaxes: each one its slices use, in series order,
// with how a conversion reads it ("1.2.840.10008.1.2.4.70, JPEG Lossless, First-Order Prediction
// (compressed; decoded by the JPEG decoder)"), joined by "; ".
std::string transferSyntaxesOf(const DicomSeries& series);

}  // namespace pelorin::cli
