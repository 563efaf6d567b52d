#include "output/filled_volume_export.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "output/nifti_export.h"
#include "output/output_failure.h"
#include "output/sample_format.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"
#include "series/slice_runs.h"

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

// What is scanned of each block of a run: the first rows x columns x samples per pixel samples of
// the run's first slice, never more than the block holds, masked by the run's Bits Stored.
struct RunScan {
    SampleFormat format;
    std::uint64_t samples;

    IntensityRange empty() const { return {format.smallestValue(), format.largestValue()}; }

    // A part of a block, `offset` bytes into it; parts hold whole samples.
    void scanPart(std::uint64_t offset, const char* bytes, std::size_t count,
                  IntensityRange& range) const {
        const std::uint64_t before = offset / format.width;
        if (before < samples) {
            scanSamples(format, bytes,
                        std::min<std::uint64_t>(samples - before, count / format.width), range);
        }
    }
};

RunScan runScanOf(const DicomSeries& series, const SliceRun& run, std::uint64_t blockBytes) {
    const SliceFields& runFirst = *series.slices[run.first];
    const SampleFormat format = SampleFormat::of(seriesSampleWidth(series), runFirst.bitsStored,
                                                 runFirst.pixelRepresentation == 1);
    const std::uint64_t runSamples =
        std::uint64_t{runFirst.rows} * runFirst.columns * runFirst.samplesOfPixel();
    return {format, format.isSearched() ? std::min(runSamples, blockBytes / format.width) : 0};
}

// What every sample of a fill block holds, and the size of such a block.
struct Fill {
    SampleFormat format;
    std::int64_t value;
    std::uint64_t blockBytes;
};

// As stored: the series' smallest sample, as its Pixel Representation reads the kept bits, by a
// value pass before any file exists, so that a slice that fails here leaves nothing behind.
// Rescaled: the smallest modality value.
Fill fillOf(const DicomSeries& series, const SliceRuns& runs, SliceCopier& copier,
            const ModalityRescale* rescale) {
    const std::uint64_t blockBytes = seriesBlockBytes(series);
    if (rescale != nullptr) {
        return {SampleFormat::of(ModalityRescale::kWrittenWidth, ModalityRescale::kWrittenWidth * 8,
                                 true),
                rescale->smallest(), rescale->writtenBytes(blockBytes)};
    }
    const SliceFields& first = *series.slices.front();
    const SampleFormat format = SampleFormat::of(seriesSampleWidth(series), first.bitsStored,
                                                 first.pixelRepresentation == 1);
    std::int64_t value = format.largestValue();
    if (format.isSearched()) {
        for (const SliceRun& run : runs) {
            value = std::min(value, computeIntensityRange(series, run, copier).smallest);
        }
    }
    return {format, value, blockBytes};
}

}  // namespace

IntensityRange computeIntensityRange(const DicomSeries& series, const SliceRun& run,
                                     SliceCopier& copier) {
    const RunScan scan = runScanOf(series, run, seriesBlockBytes(series));
    IntensityRange range = scan.empty();
    if (!scan.format.isSearched()) {
        return range;
    }
    std::mutex merging;
    copier.scanBlocks(series, run.first, run.end,
                      [&](std::size_t, std::uint64_t offset, const char* bytes, std::size_t count) {
                          IntensityRange part = scan.empty();
                          scan.scanPart(offset, bytes, count, part);
                          const std::lock_guard lock(merging);
                          range.largest = std::max(range.largest, part.largest);
                          range.smallest = std::min(range.smallest, part.smallest);
                      });
    return range;
}

void writeFilledVolume(const DicomSeries& series, const SeriesGeometry& geometry,
                       const SliceRuns& runs, const NativeText& outputBase, ProgressSink& progress,
                       WrittenFiles& written, const ModalityRescale* rescale,
                       const VolumeOutput& output) {
    // Before any file exists: a stray position must not make the volume billions of blocks deep.
    const std::uint64_t most = mostFillBlocks(series.slices.size());
    if (const std::uint64_t blocks = fillBlocksOf(runs); blocks > most) {
        throw FillLimitError(blocks, most);
    }
    const auto copier =
        makeSliceCopier(seriesBlockBytes(series), seriesSampleWidth(series), rescale);
    const Fill fill = fillOf(series, runs, *copier, rescale);

    progress.setProgressRange(progressRangeOf(series));
    const WrittenFile description = volumeOf(series, geometry, 0, series.slices.size() - 1,
                                             filledVolumeDepth(runs), 0, rescale);
    OutputFile volume(volumeDataPath(outputBase, 0, output.formats));
    beginVolumeData(volume, description, series, output);
    for (const SliceRun& run : runs) {
        copier->appendBlocks(series, run.first, run.end, volume, progress,
                             AdvanceTiming::BeforeEachSlice);
        if (run.missing != 0 && fill.blockBytes != 0) {
            // The scratch buffer holds whole samples of the written width.
            buildFillPattern(copier->scratch(), fill.format, fill.value);
            appendFillBlocks(volume, copier->scratch(), fill.blockBytes, run.missing);
        }
    }
    written.addSamplesBeyondBitsStored(copier->samplesBeyondBitsStored());
    finishVolume(volume, description, outputBase, series, output, written, progress);
}

}  // namespace pelorin
