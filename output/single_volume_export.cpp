/*
 * Streams the slice blocks of the whole series through a copier into one output file, between
 * beginVolumeData and finishVolume, which both work from the same description of that volume.
 */
#include "output/single_volume_export.h"

#include "output/nifti_export.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeSingleVolume(const DicomSeries& series, const SeriesGeometry& geometry,
                       const NativeText& outputBase, ProgressSink& progress, WrittenFiles& written,
                       const ModalityRescale* rescale, const VolumeOutput& output) {
    const auto copier = makeSeriesCopier(series, rescale);
    progress.setProgressRange(progressRangeOf(series));
    const std::size_t n = series.slices.size();
    const WrittenFile description = volumeOf(series, geometry, 0, n - 1, n, 0, rescale);
    OutputFile volume(volumeDataPath(outputBase, 0, output.formats));
    beginVolumeData(volume, description, series, output);
    copier->appendBlocks(series, 0, n, volume, progress, AdvanceTiming::BeforeEachSlice);
    // Read after the copy, because the copier counts the samples it has written so far.
    written.addSamplesBeyondBitsStored(copier->samplesBeyondBitsStored());
    // Reached only once every block is appended, since a failed copy throws past it.
    finishVolume(volume, description, outputBase, series, output, written, progress);
}

}  // namespace pelorin
