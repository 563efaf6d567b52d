#pragma once

#include "output/modality_rescale.h"
#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/written_file.h"
#include "series/dicom_series.h"

namespace pelorin {

// Conversion 0: one header-less file of S bytes per slice (of S' with `rescale`),
// outputBase + "0001.raw" and on, in series order, each described in `written` once complete
// (its pitches are its own slice's pixel spacing). Throws SliceReadError, OutputWriteError or
// ScratchMemoryError and stops there; the files of earlier slices stay complete.
void writeRawSlices(const DicomSeries& series, const NativeText& outputBase, ProgressSink& progress,
                    WrittenFiles& written, const ModalityRescale* rescale = nullptr);

}  // namespace pelorin
