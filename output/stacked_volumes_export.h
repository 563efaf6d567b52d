#pragma once

#include <cstddef>

#include "output/modality_rescale.h"
#include "output/progress_sink.h"
#include "output/volume_formats.h"
#include "output/volume_series_axis.h"
#include "output/written_files.h"
#include "platform/native_text.h"
#include "series/dicom_series.h"
#include "series/slice_geometry.h"

namespace pelorin {

// Mode volume of a series of `volumes` volumes, the slices of `series` volume after volume, each
// in its own order: every block in one outputBase + ".vol", then outputBase + ".vif" of all the
// blocks, described in `written` as one file of that many volumes, whose pitches and placement
// are the first volume's, as `firstGeometry` (measured from the first volume's slices alone)
// tells them, the volumes along `axis`; into the files of `output`, a NIfTI file's fourth axis
// the volumes. Throws SliceReadError, OutputWriteError or
// ScratchMemoryError.
void writeStackedVolumes(const DicomSeries& series, std::size_t volumes,
                         const VolumeSeriesAxis& axis, const SeriesGeometry& firstGeometry,
                         const NativeText& outputBase, ProgressSink& progress,
                         WrittenFiles& written, const ModalityRescale* rescale = nullptr,
                         const VolumeOutput& output = {});

}  // namespace pelorin
