#include "output/single_volume_export.h"

#include "output/output_names.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeSingleVolume(const DicomSeries& series, const NativeText& outputBase,
                       ProgressSink& progress, WrittenFiles& written,
                       const ModalityRescale* rescale) {
    const auto copier = makeSeriesCopier(series, rescale);
    progress.setProgressRange(progressRangeOf(series));
    OutputFile volume(outputPath(outputBase, volumeSuffix(0, ".vol")));
    copier->appendBlocks(series, 0, series.slices.size(), volume, progress,
                         AdvanceTiming::BeforeEachSlice);
    finishVolume(volume,
                 volumeOf(series, *series.slices.front(), *series.slices.back(),
                          series.slices.size(), 0, rescale),
                 outputBase, written, progress);
}

}  // namespace pelorin
