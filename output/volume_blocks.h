#pragma once

#include <cstdint>
#include <memory>

#include "dicom/slice_header.h"
#include "output/modality_rescale.h"
#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/slice_copier.h"
#include "output/written_file.h"
#include "platform/output_file.h"
#include "series/dicom_series.h"
#include "series/slice_geometry.h"

namespace pelorin {

// The pieces every writer shares: the slice size S, the copier, and the descriptions of what it
// writes. A writer given a rescale (checkRescale) writes modality values; without one, the bytes
// as stored.

// S: rows x columns x bytesPerPixel x samples per pixel of the series' first slice, in 64 bits.
std::uint64_t seriesBlockBytes(const DicomSeries& series);

// The copier for the series' blocks of S bytes, writing them as stored or rescaled.
std::unique_ptr<SliceCopier> makeSeriesCopier(const DicomSeries& series,
                                              const ModalityRescale* rescale);

// N as the progress range takes it.
std::uint32_t progressRangeOf(const DicomSeries& series);

// The description of a file of `slices` blocks of the series: every block has the size and the
// samples of the series' first slice (signed 16-bit ones with `rescale`), and so do the described
// rows and columns.
WrittenFile blocksOf(const DicomSeries& series, WrittenKind kind, std::uint64_t slices,
                     const ModalityRescale* rescale);

// The description of a volume of `depth` blocks whose first and last blocks hold slices `first`
// and `last` of the series, holding run `run` (0 for none): its slice pitch and placement as
// volumeGeometry gives them; the described rows and columns and the pixel pitch come from the
// first slice; with `rescale`, its samples are modality values.
WrittenFile volumeOf(const DicomSeries& series, const SeriesGeometry& geometry, std::size_t first,
                     std::size_t last, std::uint64_t depth, std::int64_t run,
                     const ModalityRescale* rescale);

// Closes the complete `volume` and records it as `description` says, then writes and records
// its descriptor.
void finishVolume(OutputFile& volume, const WrittenFile& description, const NativeText& outputBase,
                  WrittenFiles& written, ProgressSink& progress);

}  // namespace pelorin
