/*
 * Writes a series made of several volumes into one output in a single pass over the slices. The
 * description starts as that of the first volume, is widened to cover the blocks of all of them,
 * and then serves both to begin and to finish the file.
 */
#include "output/stacked_volumes_export.h"

#include "output/nifti_export.h"
#include "output/output_names.h"
#include "output/output_path.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeStackedVolumes(const DicomSeries& series, std::size_t volumes,
                         const VolumeSeriesAxis& axis, const SeriesGeometry& firstGeometry,
                         const NativeText& outputBase, ProgressSink& progress,
                         WrittenFiles& written, const ModalityRescale* rescale,
                         const VolumeOutput& output) {
    // Assumes equally long volumes and a nonzero `volumes`: 120 slices in 4 volumes give 30, so
    // slices 0 to 29 place the first.
    const std::size_t perVolume = series.slices.size() / volumes;
    WrittenFile description =
        volumeOf(series, firstGeometry, 0, perVolume - 1, perVolume, 0, rescale);
    // Replaces the depth of one volume, 30 above, by all 120 blocks.
    description.slices = series.slices.size();
    description.volumes = volumes;
    description.volumeAxis = axis;
    const auto copier = makeSeriesCopier(series, rescale);
    progress.setProgressRange(progressRangeOf(series));
    OutputFile volume(volumeDataPath(outputBase, 0, output.formats));
    beginVolumeData(volume, description, series, output);
    copier->appendBlocks(series, 0, series.slices.size(), volume, progress,
                         AdvanceTiming::BeforeEachSlice);
    // Read after the copying, since the copier counts as blocks pass through.
    written.addSamplesBeyondBitsStored(copier->samplesBeyondBitsStored());
    finishVolume(volume, description, outputBase, series, output, written, progress);
}

}  // namespace pelorin
