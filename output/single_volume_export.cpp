#include "output/single_volume_export.h"

#include "output/output_names.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeSingleVolume(const DicomSeries& series, const NativeText& outputBase,
                       ProgressSink& progress) {
    const auto copier = makeSliceCopier(seriesBlockBytes(series));
    progress.setProgressRange(progressRangeOf(series));
    OutputFile volume(outputPath(outputBase, volumeSuffix(-1, ".vol")));
    copier->appendBlocks(series, 0, series.slices.size(), volume, progress,
                         AdvanceTiming::BeforeEachSlice);
    finishOutput(volume, progress);
    describeVolume(-1, outputBase, *series.slices.front(), *series.slices.back(),
                   series.slices.size(), progress);
}

}  // namespace pelorin
