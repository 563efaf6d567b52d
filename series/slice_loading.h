#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "dicom/slice_fields.h"
#include "platform/native_text.h"
#include "series/dicom_series.h"

namespace pelorin {

// Parses every path as a DICOM slice file and appends the slices that reached their pixel data
// to `slices`, each kept as a SeriesSlice (the fields a conversion reads; the header lives only
// while its file is parsed), and every other path with the reason (and the warnings its walk
// counted) to `skipped`, in the order of `paths`. The files are parsed on a few threads at once, as
// opening a file costs more than walking its header. A failure (memory exhausted) is thrown as the
// first file in order to fail would throw it, after the files before it were appended.
void parseSliceFiles(const std::vector<std::filesystem::path>& paths,
                     std::vector<std::unique_ptr<SliceFields>>& slices,
                     std::vector<SkippedEntry>& skipped);
// The same of paths given as text (a listing kept small, see listDirectory).
void parseSliceFiles(const std::vector<NativeText>& paths,
                     std::vector<std::unique_ptr<SliceFields>>& slices,
                     std::vector<SkippedEntry>& skipped);

}  // namespace pelorin
