#include "output/raw_slice_export.h"

#include <utility>

#include "output/output_names.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeRawSlices(const DicomSeries& series, const NativeText& outputBase, ProgressSink& progress,
                    WrittenFiles& written, const ModalityRescale* rescale) {
    const auto copier = makeSeriesCopier(series, rescale);
    progress.setProgressRange(progressRangeOf(series));
    const WrittenFile blocks = blocksOf(series, WrittenKind::RawSlice, 1, rescale);
    // One record per slice, made room for at once: a list grown as it fills would hold its old
    // and its new storage together at every step.
    written.reserve(written.size() + series.slices.size());
    copier->writeSliceFiles(
        series,
        [&outputBase](std::uint64_t sliceNumber) {
            return outputPath(outputBase, rawSliceSuffix(sliceNumber));
        },
        progress,
        [&](std::size_t slice, const std::filesystem::path& file, std::uint64_t bytes) {
            // Each .raw holds the first slice's size; its pitch is the slice's own.
            WrittenFile raw = blocks;
            raw.path = file;
            raw.bytes = bytes;
            raw.columnPitch = series.slices[slice]->pixelSpacing[1];
            raw.rowPitch = series.slices[slice]->pixelSpacing[0];
            recordOutput(std::move(raw), written, progress);
        });
    written.addSamplesBeyondBitsStored(copier->samplesBeyondBitsStored());
}

}  // namespace pelorin
