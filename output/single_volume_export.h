#pragma once

#include "output/modality_rescale.h"
#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/volume_formats.h"
#include "output/written_file.h"
#include "series/dicom_series.h"
#include "series/slice_geometry.h"

namespace pelorin {

// Conversion 1: every slice's block of S bytes (of S' with `rescale`), in series order, in
// outputBase + ".vol", then its descriptor outputBase + ".vif" (and the NIfTI files of
// `output`, or only those), each described in `written` once
// complete; `geometry` is the series' own, measured once for the conversion. Throws
// SliceReadError, OutputWriteError or ScratchMemoryError; no descriptor is written for an
// incomplete volume.
void writeSingleVolume(const DicomSeries& series, const SeriesGeometry& geometry,
                       const NativeText& outputBase, ProgressSink& progress, WrittenFiles& written,
                       const ModalityRescale* rescale = nullptr, const VolumeOutput& output = {});

}  // namespace pelorin
