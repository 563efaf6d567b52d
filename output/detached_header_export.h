#pragma once

#include <string>
#include <vector>

#include "output/detached_header.h"
#include "output/progress_sink.h"
#include "output/written_file.h"

namespace pelorin {

// The format's name as messages give it: "NRRD" or "MetaImage".
const char* formatName(HeaderFormat format);

// Writes a detached header of `format` beside every data file described in `written` (each .raw
// and .vol), describing its bytes exactly as written, under the data file's name with the
// format's extension, and adds each header's record to `written`. Appends to `notes` why a
// header was left out, one line each: all of them where no header can describe the samples, and
// that of a volume whose .vif gives other rows and columns than its blocks hold; and which
// headers give a spacing of 1 as none is known. Throws
// OutputWriteError when a header cannot be written; the headers before it stay.
void writeDetachedHeaders(HeaderFormat format, WrittenFiles& written, ProgressSink& progress,
                          std::vector<std::string>& notes);

}  // namespace pelorin
