#pragma once

#include <cstdint>

#include "dicom/slice_header.h"
#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/slice_block_reader.h"
#include "platform/output_file.h"
#include "series/dicom_series.h"

namespace pelorin {

// The pieces every writer shares: the slice size S, the copying of one slice's block, and the
// descriptor that goes with a volume.

// S: rows x columns x bytesPerPixel of the series' first slice, in 64 bits.
std::uint64_t seriesBlockBytes(const DicomSeries& series);

// N as the progress range takes it.
std::uint32_t progressRangeOf(const DicomSeries& series);

// Appends the S bytes of `slice`'s block to `file`.
void appendSliceBlock(SliceBlockReader& reader, const SliceHeader& slice, OutputFile& file);

// Closes a complete output file and tells the host what it holds.
void finishOutput(OutputFile& file, ProgressSink& progress);

// The distance in Slice Location between a volume's first and last slices divided by its depth
// (not the depth minus one): the slice pitch that its descriptor gives.
double volumeSlicePitch(const SliceHeader& first, const SliceHeader& last, std::uint64_t depth);

// The descriptor of a volume of `depth` blocks whose first and last slices are given: their
// distance in Slice Location divided by the depth (not the depth minus one) is the slice pitch;
// rows, columns and the pixel pitch come from the first slice.
void describeVolume(std::int64_t runNumber, const NativeText& outputBase, const SliceHeader& first,
                    const SliceHeader& last, std::uint64_t depth, ProgressSink& progress);

}  // namespace pelorin
