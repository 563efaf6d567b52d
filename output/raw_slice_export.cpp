#include "output/raw_slice_export.h"

#include "output/output_names.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeRawSlices(const DicomSeries& series, const NativeText& outputBase,
                    ProgressSink& progress) {
    const auto copier = makeSliceCopier(seriesBlockBytes(series));
    progress.setProgressRange(progressRangeOf(series));
    copier->writeSliceFiles(
        series,
        [&outputBase](std::uint64_t sliceNumber) {
            return outputPath(outputBase, rawSliceSuffix(sliceNumber));
        },
        progress);
}

}  // namespace pelorin
