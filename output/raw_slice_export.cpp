#include "output/raw_slice_export.h"

#include "output/output_names.h"
#include "output/volume_blocks.h"

namespace pelorin {

void writeRawSlices(const DicomSeries& series, const NativeText& outputBase,
                    ProgressSink& progress) {
    SliceBlockReader reader(seriesBlockBytes(series));
    progress.setProgressRange(progressRangeOf(series));
    std::uint64_t sliceNumber = 1;
    for (const auto& slice : series.slices) {
        progress.advanceProgress();
        // The file exists before its slice is read: a slice that fails leaves it behind empty.
        OutputFile file(outputPath(outputBase, rawSliceSuffix(sliceNumber++)));
        appendSliceBlock(reader, *slice, file);
        finishOutput(file, progress);
    }
}

}  // namespace pelorin
