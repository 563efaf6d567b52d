#pragma once

#include <string>
#include <vector>

#include "job/conversion_job.h"
#include "output/detached_header.h"
#include "output/output_path.h"
#include "output/progress_sink.h"

namespace pelorin {

// Writes a detached header of `format` beside every data file that `mode` wrote for `series`
// (each .vol, or each .raw in mode raw), describing its bytes exactly as written. Appends to
// `notes` why a header was left out, one line each. False when a header cannot be written,
// after reporting it through `errors` like any output of the conversion.
bool writeDetachedHeaders(HeaderFormat format, ConversionMode mode, const DicomSeries& series,
                          const NativeText& outputBase, ProgressSink& progress,
                          ErrorReporter& errors, std::vector<std::string>& notes);

}  // namespace pelorin
