#pragma once

#include <string>

#include "output/progress_sink.h"
#include "output/written_file.h"
#include "series/dicom_series.h"

namespace pelorin {

struct SidecarOptions {
    // Patient Name, Patient ID and Patient's Birth Date too; without, no patient identifier.
    bool identifiers = false;
};

// The sidecar text of one volume of the ordered series: a JSON object of the acquisition facts
// of its first slice (`first`, parsed whole), named as BIDS names them, times in seconds, with
// the volume's own slice pitch as SpacingBetweenSlices, the gaps and runs the series has, and
// the converter's name and version.
std::string sidecarText(const SliceHeader& first, const DicomSeries& series,
                        const WrittenFile& volume, const SidecarOptions& options);

// Writes BASE.json (BASE_k.json for run k) beside each volume in `written`, the .vol's or the
// NIfTI file's, once per volume, and records it. The first slice's file is read again for the
// facts the series' records do not keep. Throws OutputWriteError, or SliceReadError where that
// file cannot be read.
void writeSidecars(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                   const SidecarOptions& options);

}  // namespace pelorin
