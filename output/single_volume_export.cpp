#include "output/single_volume_export.h"

#include "output/output_names.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeSingleVolume(const DicomSeries& series, const NativeText& outputBase,
                       ProgressSink& progress) {
    SliceBlockReader reader(seriesBlockBytes(series));
    progress.setProgressRange(progressRangeOf(series));
    OutputFile volume(outputPath(outputBase, volumeSuffix(-1, ".vol")));
    for (const auto& slice : series.slices) {
        progress.advanceProgress();
        appendSliceBlock(reader, *slice, volume);
    }
    finishOutput(volume, progress);
    describeVolume(-1, outputBase, *series.slices.front(), *series.slices.back(),
                   series.slices.size(), progress);
}

}  // namespace pelorin
