#include "output/single_volume_export.h"

#include "output/output_names.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeSingleVolume(const DicomSeries& series, const SeriesGeometry& geometry,
                       const NativeText& outputBase, ProgressSink& progress, WrittenFiles& written,
                       const ModalityRescale* rescale) {
    const auto copier = makeSeriesCopier(series, rescale);
    progress.setProgressRange(progressRangeOf(series));
    OutputFile volume(outputPath(outputBase, volumeSuffix(0, ".vol")));
    copier->appendBlocks(series, 0, series.slices.size(), volume, progress,
                         AdvanceTiming::BeforeEachSlice);
    written.addSamplesBeyondBitsStored(copier->samplesBeyondBitsStored());
    const std::size_t n = series.slices.size();
    finishVolume(volume, volumeOf(series, geometry, 0, n - 1, n, 0, rescale), outputBase, written,
                 progress);
}

}  // namespace pelorin
