#pragma once

#include "output/modality_rescale.h"
#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/volume_formats.h"
#include "output/written_file.h"
#include "series/dicom_series.h"
#include "series/slice_geometry.h"
#include "series/slice_run.h"

namespace pelorin {

// Conversion 3: for run k (from 1) the blocks of its slices in outputBase + "_k.vol" and its
// descriptor outputBase + "_k.vif" (and the NIfTI files of `output`, or only those), also for a
// single run, each described in `written` once
// complete, its slice pitch and placement measured from its own first and last slices by the
// series' `geometry`; with `rescale`, of blocks of modality values. A run's `missing` plays no
// part. Throws SliceReadError, OutputWriteError or ScratchMemoryError; the runs before stay
// complete.
void writeRunVolumes(const DicomSeries& series, const SeriesGeometry& geometry,
                     const SliceRuns& runs, const NativeText& outputBase, ProgressSink& progress,
                     WrittenFiles& written, const ModalityRescale* rescale = nullptr,
                     const VolumeOutput& output = {});

}  // namespace pelorin
