#include "output/run_volume_export.h"

#include "output/output_names.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeRunVolumes(const DicomSeries& series, const SliceRuns& runs, const NativeText& outputBase,
                     ProgressSink& progress) {
    SliceBlockReader reader(seriesBlockBytes(series));
    progress.setProgressRange(progressRangeOf(series));
    std::int64_t runNumber = 0;
    for (const SliceRun& run : runs) {
        ++runNumber;
        OutputFile volume(outputPath(outputBase, volumeSuffix(runNumber, ".vol")));
        for (std::size_t i = run.first; i < run.end; ++i) {
            appendSliceBlock(reader, *series.slices[i], volume);
            progress.advanceProgress();
        }
        finishOutput(volume, progress);
        describeVolume(runNumber, outputBase, *series.slices[run.first],
                       *series.slices[run.end - 1], run.count, progress);
    }
}

}  // namespace pelorin
