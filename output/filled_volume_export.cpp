#include "output/filled_volume_export.h"

#include <algorithm>
#include <cstring>

#include "output/output_names.h"
#include "output/sample_format.h"
#include "output/volume_blocks.h"

namespace pelorin {

namespace {

std::uint32_t seriesSampleWidth(const DicomSeries& series) {
    return series.slices.front()->bytesPerPixel;
}

// A fill block is built once in the scratch buffer and written from it as often as needed.
void buildFillPattern(std::span<char> scratch, const SampleFormat& format, std::int64_t value) {
    if (!format.isSearched()) {
        std::memset(scratch.data(), 0, scratch.size());
        return;
    }
    for (std::size_t at = 0; at + format.width <= scratch.size(); at += format.width) {
        format.write(value, scratch.data() + at);
    }
}

void appendFillBlocks(OutputFile& volume, std::span<const char> pattern, std::uint64_t blockBytes,
                      std::uint32_t blocks) {
    for (std::uint32_t b = 0; b < blocks; ++b) {
        for (std::uint64_t done = 0; done < blockBytes;) {
            const std::uint64_t count = std::min<std::uint64_t>(pattern.size(), blockBytes - done);
            volume.write(pattern.data(), count);
            done += count;
        }
    }
}

}  // namespace

IntensityRange computeIntensityRange(const DicomSeries& series, const SliceRun& run,
                                     SliceBlockReader& reader) {
    const SliceHeader& runFirst = *series.slices[run.first];
    const SampleFormat format = SampleFormat::of(seriesSampleWidth(series), runFirst.bitsStored);
    IntensityRange range{format.smallestValue(), format.largestValue()};
    if (!format.isSearched()) {
        return range;
    }
    const std::uint64_t runSamples = std::uint64_t{runFirst.rows} * runFirst.columns;
    const std::uint64_t samples = std::min(runSamples, reader.blockBytes() / format.width);

    for (std::size_t i = run.first; i < run.end; ++i) {
        std::uint64_t left = samples;
        reader.readBlock(*series.slices[i], [&](const char* bytes, std::size_t count) {
            const std::uint64_t inChunk = std::min<std::uint64_t>(left, count / format.width);
            for (std::uint64_t s = 0; s < inChunk; ++s) {
                const std::int64_t value = format.read(bytes + s * format.width);
                range.largest = std::max(range.largest, value);
                range.smallest = std::min(range.smallest, value);
            }
            left -= inChunk;
        });
    }
    return range;
}

void writeFilledVolume(const DicomSeries& series, const SliceRuns& runs,
                       const NativeText& outputBase, ProgressSink& progress) {
    const std::uint64_t blockBytes = seriesBlockBytes(series);
    const std::uint32_t width = seriesSampleWidth(series);
    SliceBlockReader reader(blockBytes, SliceBlockReader::kDefaultChunkLimit, width);

    // Value pass: before any file exists, so a slice that fails here leaves nothing behind.
    const SampleFormat seriesFormat = SampleFormat::of(width, series.slices.front()->bitsStored);
    std::int64_t fillValue = seriesFormat.largestValue();
    if (seriesFormat.isSearched()) {
        for (const SliceRun& run : runs) {
            fillValue = std::min(fillValue, computeIntensityRange(series, run, reader).smallest);
        }
    }

    progress.setProgressRange(progressRangeOf(series));
    OutputFile volume(outputPath(outputBase, volumeSuffix(-1, ".vol")));
    std::uint64_t depth = 0;
    for (const SliceRun& run : runs) {
        depth += std::uint64_t{run.count} + run.missing;
        for (std::size_t i = run.first; i < run.end; ++i) {
            progress.advanceProgress();
            appendSliceBlock(reader, *series.slices[i], volume);
        }
        if (run.missing != 0 && blockBytes != 0) {
            buildFillPattern(reader.scratch(), seriesFormat, fillValue);
            appendFillBlocks(volume, reader.scratch(), blockBytes, run.missing);
        }
    }
    finishOutput(volume, progress);
    describeVolume(-1, outputBase, *series.slices.front(), *series.slices.back(), depth, progress);
}

}  // namespace pelorin
