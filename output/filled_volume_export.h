#pragma once

#include <cstdint>

#include "output/modality_rescale.h"
#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/sample_scan.h"
#include "output/slice_copier.h"
#include "output/volume_formats.h"
#include "output/written_file.h"
#include "series/dicom_series.h"
#include "series/slice_geometry.h"
#include "series/slice_run.h"

namespace pelorin {

// The largest and smallest sample of the slices of `run`, read through `copier`, whose
// threads may read the run's slices at once. Samples have the series' own width (bytesPerPixel
// of its first slice), and are read as the run's first slice's Bits Stored and Pixel
// Representation read them (the kept bits, unsigned or two's complement); of each slice's
// S-byte block (zero bytes where its file falls short) the first rows x columns x samples per
// pixel samples of the run's first slice are scanned, and never more than the block holds. A run
// with nothing to scan gives largest = the format's smallest value and smallest = its largest.
// `copier` is made for blocks of S bytes of whole samples.
IntensityRange computeIntensityRange(const DicomSeries& series, const SliceRun& run,
                                     SliceCopier& copier);

// Conversion 2: the runs' slices in one outputBase + ".vol", each run followed by `missing`
// fill blocks of the series' smallest sample (as its first slice reads it), then outputBase +
// ".vif" with a depth of filledVolumeDepth(runs), each described in `written` once complete. The
// fill blocks stand at the absent positions, so the slice pitch spans the series' first to last
// slice in depth - 1 steps (`geometry` is the series' own). Fill blocks hold S / width samples of
// the series' sample width; a width above 8 bytes is not searched and fills with zero bytes, a
// width of 0 gives empty blocks. With `rescale` every block holds modality values, and fill blocks
// the series' smallest one, which the rescale's own value pass found. Throws SliceReadError,
// OutputWriteError or ScratchMemoryError; a failure in the value pass leaves no file behind.
void writeFilledVolume(const DicomSeries& series, const SeriesGeometry& geometry,
                       const SliceRuns& runs, const NativeText& outputBase, ProgressSink& progress,
                       WrittenFiles& written, const ModalityRescale* rescale = nullptr,
                       const VolumeOutput& output = {});

}  // namespace pelorin
