#include "output/volume_blocks.h"

#include <cmath>
#include <limits>

#include "output/volume_descriptor.h"

namespace pelorin {

std::uint64_t seriesBlockBytes(const DicomSeries& series) {
    return series.slices.front()->sliceBytes();
}

std::uint32_t progressRangeOf(const DicomSeries& series) {
    constexpr auto kLargest = std::numeric_limits<std::uint32_t>::max();
    return series.slices.size() > kLargest ? kLargest
                                           : static_cast<std::uint32_t>(series.slices.size());
}

void appendSliceBlock(SliceBlockReader& reader, const SliceHeader& slice, OutputFile& file) {
    reader.readBlock(slice,
                     [&file](const char* bytes, std::size_t count) { file.write(bytes, count); });
}

void finishOutput(OutputFile& file, ProgressSink& progress) {
    file.close();
    progress.outputWritten(file.path(), file.bytesWritten());
}

double volumeSlicePitch(const SliceHeader& first, const SliceHeader& last, std::uint64_t depth) {
    return std::fabs(first.sliceLocation - last.sliceLocation) / static_cast<double>(depth);
}

void describeVolume(std::int64_t runNumber, const NativeText& outputBase, const SliceHeader& first,
                    const SliceHeader& last, std::uint64_t depth, ProgressSink& progress) {
    const double slicePitch = volumeSlicePitch(first, last, depth);
    writeVolumeDescriptor(runNumber, outputBase, first.rows, first.columns, depth,
                          first.pixelSpacing[0], first.pixelSpacing[1], slicePitch, progress);
}

}  // namespace pelorin
