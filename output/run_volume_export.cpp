/*
 * Writes one volume per run, numbered from 1, with a single copier for all of them. Each run is
 * described first, then its data file is opened and begun, its blocks are appended in series
 * order, and finishVolume completes it before the next run starts.
 */
#include "output/run_volume_export.h"

#include "output/nifti_export.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeRunVolumes(const DicomSeries& series, const SeriesGeometry& geometry,
                     const SliceRuns& runs, const NativeText& outputBase, ProgressSink& progress,
                     WrittenFiles& written, const ModalityRescale* rescale,
                     const VolumeOutput& output) {
    const auto copier = makeSeriesCopier(series, rescale);
    progress.setProgressRange(progressRangeOf(series));
    std::int64_t runNumber = 0;
    for (const SliceRun& run : runs) {
        ++runNumber;
        // The description takes the last slice itself, appendBlocks the end after it: a run of
        // slices 0 to 39 has end 40.
        const WrittenFile description =
            volumeOf(series, geometry, run.first, run.end - 1, run.count, runNumber, rescale);
        OutputFile volume(volumeDataPath(outputBase, runNumber, output.formats));
        beginVolumeData(volume, description, series, output);
        copier->appendBlocks(series, run.first, run.end, volume, progress,
                             AdvanceTiming::AfterEachSlice);
        finishVolume(volume, description, outputBase, series, output, written, progress);
    }
    // The runs share the copier, so its count is added once, after the last.
    written.addSamplesBeyondBitsStored(copier->samplesBeyondBitsStored());
}

}  // namespace pelorin
