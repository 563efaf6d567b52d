/*
 * Supplies what the volume writers share: a copier, a progress range, the description of an output
 * and its closing steps. blocksOf takes the block size and sample type from the series' first
 * slice, volumeOf adds pitches and placement to that, and finishVolume passes the result on to the
 * data and descriptor writers. The series must hold at least one slice, because the first is read
 * without a check.
 */
#include "output/volume_blocks.h"

#include <limits>

#include "output/nifti_export.h"
#include "output/volume_descriptor.h"
#include "pixels/decoded_slice.h"
#include "series/series_selection.h"

namespace pelorin {

std::uint64_t seriesBlockBytes(const DicomSeries& series) {
    return series.slices.front()->sliceBytes();
}

std::unique_ptr<SliceCopier> makeSeriesCopier(const DicomSeries& series,
                                              const ModalityRescale* rescale) {
    // Chunks of whole samples, so that the copier can tell the samples with bits above Bits
    // Stored; where none is told (3, 8 bytes), of any bytes.
    const std::uint32_t width = series.slices.front()->bytesPerPixel;
    const bool isCounted = width == 1 || width == 2 || width == 4;
    return makeSliceCopier(seriesBlockBytes(series),
                           rescale != nullptr ? rescale->storedWidth() : (isCounted ? width : 1),
                           rescale);
}

std::uint32_t progressRangeOf(const DicomSeries& series) {
    constexpr auto kLargest = std::numeric_limits<std::uint32_t>::max();
    // Saturates rather than wraps: a plain cast would turn 2^32 slices into a range of 0.
    return series.slices.size() > kLargest ? kLargest
                                           : static_cast<std::uint32_t>(series.slices.size());
}

WrittenFile blocksOf(const DicomSeries& series, WrittenKind kind, std::uint64_t slices,
                     const ModalityRescale* rescale) {
    const SliceFields& first = *series.slices.front();
    WrittenFile file;
    file.kind = kind;
    file.rows = first.rows;
    file.columns = first.columns;
    file.describedRows = first.rows;
    file.describedColumns = first.columns;
    file.slices = slices;
    file.samples = rescale != nullptr
                       ? SampleType{ModalityRescale::kWrittenWidth, true, 1}
                       : SampleType{first.bytesPerPixel, first.pixelRepresentation == 1,
                                    first.samplesOfPixel(), blockPlanarConfiguration(first),
                                    blockPhotometricInterpretation(first) == "RGB"};
    // Only samples written as stored carry the slope and intercept, because rescaled ones already
    // include them. With slope 2 and intercept -1000, a stored 600 means 200; applying them again
    // would give -600.
    if (rescale == nullptr) {
        if (const auto scaling = niftiScalingOf(series, false)) {
            file.hasStoredRescale = true;
            file.rescaleSlope = scaling->slope;
            file.rescaleIntercept = scaling->intercept;
        }
    }
    return file;
}

WrittenFile volumeOf(const DicomSeries& series, const SeriesGeometry& geometry, std::size_t first,
                     std::size_t last, std::uint64_t depth, std::int64_t run,
                     const ModalityRescale* rescale) {
    const SliceFields& firstSlice = *series.slices[first];
    WrittenFile volume = blocksOf(series, WrittenKind::Volume, depth, rescale);
    // The described size follows the volume's own first slice, while rows and columns stay those
    // of the series' first slice, which set the block size.
    volume.describedRows = firstSlice.rows;
    volume.describedColumns = firstSlice.columns;
    // DICOM Pixel Spacing gives the distance between rows first and between columns second, hence
    // index 1 for the column pitch.
    volume.columnPitch = firstSlice.pixelSpacing[1];
    volume.rowPitch = firstSlice.pixelSpacing[0];
    const VolumeGeometry placed = volumeGeometry(series, geometry, first, last, depth);
    volume.slicePitch = placed.slicePitch;
    volume.placement = placed.placement;
    volume.run = run;
    return volume;
}

void finishVolume(OutputFile& volume, const WrittenFile& description, const NativeText& outputBase,
                  const DicomSeries& series, const VolumeOutput& output, WrittenFiles& written,
                  ProgressSink& progress) {
    finishVolumeData(volume, description, series, output, written, progress);
    // The .vif goes only with a .vol, and comes last so that an exception while finishing the data
    // leaves no new descriptor behind.
    if (output.formats.vol) {
        writeVolumeDescriptor(outputBase, description, written, progress);
    }
}

}  // namespace pelorin
