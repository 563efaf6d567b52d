#include "output/volume_blocks.h"

#include <cmath>
#include <limits>

#include "output/volume_descriptor.h"
#include "series/series_selection.h"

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

WrittenFile blocksOf(const DicomSeries& series, WrittenKind kind, std::uint64_t slices) {
    const SliceHeader& first = *series.slices.front();
    WrittenFile file;
    file.kind = kind;
    file.rows = first.rows;
    file.columns = first.columns;
    file.describedRows = first.rows;
    file.describedColumns = first.columns;
    file.slices = slices;
    file.samples = {first.bytesPerPixel, first.pixelRepresentation == 1, first.samplesOfPixel(),
                    first.planarConfiguration,
                    withoutPadding(first.photometricInterpretation) == "RGB"};
    return file;
}

WrittenFile volumeOf(const DicomSeries& series, const SliceHeader& first, const SliceHeader& last,
                     std::uint64_t depth, std::int64_t run) {
    WrittenFile volume = blocksOf(series, WrittenKind::Volume, depth);
    volume.describedRows = first.rows;
    volume.describedColumns = first.columns;
    volume.columnPitch = first.pixelSpacing[1];
    volume.rowPitch = first.pixelSpacing[0];
    volume.slicePitch =
        std::fabs(first.sliceLocation - last.sliceLocation) / static_cast<double>(depth);
    volume.run = run;
    return volume;
}

void finishVolume(OutputFile& volume, const WrittenFile& description, const NativeText& outputBase,
                  WrittenFiles& written, ProgressSink& progress) {
    finishOutput(volume, description, written, progress);
    writeVolumeDescriptor(outputBase, description, written, progress);
}

}  // namespace pelorin
