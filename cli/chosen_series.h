#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "output/output_path.h"
#include "series/dicom_series.h"

namespace pelorin::cli {

// Lists and loads the folder's slices as a conversion does; false, with the message printed on
// `err` (a folder that is missing or none, or why its entries gave no slice), when none loads.
bool loadFolderSeries(const NativeText& folder, DicomSeries& series, std::ostream& err);

// Keeps only the slices of the series that `selector` names (nothing to do without one); false,
// with the message printed on `err`, when it names none or more than one.
bool chooseSeries(DicomSeries& series, const std::optional<std::string>& selector,
                  const NativeText& folder, std::ostream& err);

}  // namespace pelorin::cli
