#pragma once

#include <string>

#include "job/failure_text.h"

namespace pelorin::cli {

// The terminal's line for a failure of the job: "pelorin-convert: " and what went wrong, naming
// the folder or the file.
std::string failureMessage(const ConversionFailure& failure, const NativeText& inputFolder);

// The terminal's line for a folder that gave no slice: "pelorin-convert: no such folder: F",
// "not a folder", "cannot list folder: F (REASON)", or "no DICOM slice found in folder: F" with
// the most common reason why its entries were skipped.
std::string folderFailureMessage(const NativeText& inputFolder, const DicomSeries& series);

}  // namespace pelorin::cli
