/*
 * Works out from the series and the mode which data files a conversion leaves, then writes one
 * header beside each. The data files are not opened: their names, sizes and depths are derived
 * again from the slices and runs, so these rules must stay in step with the writers. The series
 * must be loaded, ordered and not empty, because the first slice is read before anything else.
 * Reasons for a missing header go to the notes, and only a failed write makes the result false.
 */
#include "job/detached_headers.h"

#include "output/output_failure.h"
#include "output/output_names.h"
#include "output/volume_blocks.h"
#include "platform/output_file.h"
#include "series/slice_runs.h"

namespace pelorin {

namespace {

// One data file that a conversion wrote: what follows the output base in its name, without the
// extension, and the layout of its bytes.
struct DataFile {
    // Data file and header are both named from this stem, which keeps the pair side by side.
    std::string stem;
    const char* extension;
    DataFileLayout layout;
};

// Size and spacing come from one slice and the sample format from another, because a run may have
// its own geometry while its samples keep the series' format.
DataFileLayout sliceLayout(const SliceHeader& geometry, const SliceHeader& first) {
    DataFileLayout layout;
    layout.columns = geometry.columns;
    layout.rows = geometry.rows;
    // Pixel Spacing holds the distance between rows first and between columns second, so 0.5\0.7
    // gives a row pitch of 0.5 and a column pitch of 0.7.
    layout.columnPitch = geometry.pixelSpacing[1];
    layout.rowPitch = geometry.pixelSpacing[0];
    // Every block has the sample width and type of the series' first slice.
    layout.bytesPerPixel = first.bytesPerPixel;
    layout.pixelRepresentation = first.pixelRepresentation;
    layout.samplesPerPixel = first.samplesPerPixel;
    return layout;
}

// A run number of -1 stands for the one volume of a whole series; runs count from 1. The last
// slice and the depth serve only to work out the slice pitch and the slice count.
DataFile volumeFile(std::int64_t runNumber, const SliceHeader& geometry, const SliceHeader& first,
                    const SliceHeader& last, std::uint64_t depth) {
    DataFile file{volumeSuffix(runNumber, ""), ".vol", sliceLayout(geometry, first)};
    file.layout.slices = static_cast<std::uint32_t>(depth);
    file.layout.slicePitch = volumeSlicePitch(geometry, last, depth);
    return file;
}

std::vector<DataFile> dataFilesOf(ConversionMode mode, const DicomSeries& series,
                                  std::vector<std::string>& notes) {
    const SliceHeader& first = *series.slices.front();
    std::vector<DataFile> files;
    if (mode == kMultiRaw) {
        const std::string extension = ".raw";
        for (std::size_t i = 0; i < series.slices.size(); ++i) {
            std::string stem = rawSliceSuffix(i + 1);
            // The suffix must end in ".raw": its last four characters are cut off so that the
            // header can put its own extension on the same stem.
            stem.resize(stem.size() - extension.size());
            // Each .raw holds the first slice's size; its pitch is the slice's own.
            DataFile file{stem, ".raw", sliceLayout(first, first)};
            file.layout.columnPitch = series.slices[i]->pixelSpacing[1];
            file.layout.rowPitch = series.slices[i]->pixelSpacing[0];
            files.push_back(file);
        }
        return files;
    }
    SliceRuns runs;
    findSliceRuns(series, runs);
    if (mode == kSingleVolume || mode == kFilledVolume) {
        std::uint64_t depth = series.slices.size();
        if (mode == kFilledVolume) {
            depth = 0;
            for (const auto& run : runs) {
                // The filled slices count as well: runs of 10 slices with 2 missing and 5 with
                // none missing give a depth of 17.
                depth += std::uint64_t{run.count} + run.missing;
            }
        }
        files.push_back(volumeFile(-1, first, first, *series.slices.back(), depth));
        return files;
    }
    std::int64_t runNumber = 0;
    for (const auto& run : runs) {
        const SliceHeader& runFirst = *series.slices[run.first];
        // Counted before the size check, so a run left without a header still uses up its number
        // and later headers keep matching their volumes.
        ++runNumber;
        if (runFirst.rows != first.rows || runFirst.columns != first.columns) {
            notes.push_back("run " + std::to_string(runNumber) + ": its descriptor gives " +
                            std::to_string(runFirst.rows) + " x " +
                            std::to_string(runFirst.columns) +
                            " while its blocks hold the first slice's size; no header written");
            continue;
        }
        // The end of a run is one past its last slice, hence the minus one.
        files.push_back(
            volumeFile(runNumber, runFirst, first, *series.slices[run.end - 1], run.count));
    }
    return files;
}

const char* formatName(HeaderFormat format) {
    return format == HeaderFormat::Nrrd ? "NRRD" : "MetaImage";
}

void writeHeaderFiles(HeaderFormat format, const std::vector<DataFile>& files,
                      const NativeText& outputBase, ProgressSink& progress) {
    for (const DataFile& data : files) {
        const auto dataPath = outputPath(outputBase, data.stem + data.extension);
        // Only the file name goes into the header, not its folder, so the two files can be moved
        // together. The name is taken as UTF-8 bytes, whatever the platform's own path encoding.
        const auto name = dataPath.filename().u8string();
        const std::string text = detachedHeaderText(
            format, data.layout,
            std::string(reinterpret_cast<const char*>(name.data()), name.size()));
        OutputFile header(outputPath(outputBase, data.stem + headerExtension(format)));
        header.write(text.data(), text.size());
        finishOutput(header, progress);
    }
}

}  // namespace

bool writeDetachedHeaders(HeaderFormat format, ConversionMode mode, const DicomSeries& series,
                          const NativeText& outputBase, ProgressSink& progress,
                          ErrorReporter& errors, std::vector<std::string>& notes) {
    const SliceHeader& first = *series.slices.front();
    // One check covers the whole series, since each layout takes its sample format from the first
    // slice. An unsupported format is a note and not a failure, so the result is still true.
    if (const auto reason = describeUnsupportedLayout(sliceLayout(first, first))) {
        notes.push_back(std::string("no ") + formatName(format) + " header written: " + *reason);
        return true;
    }
    try {
        // The full file list, with its notes, is built before the first header is opened. Headers
        // finished before a failure are not removed here.
        writeHeaderFiles(format, dataFilesOf(mode, series, notes), outputBase, progress);
    } catch (const OutputWriteError& failure) {
        errors.reportError(
            ConversionFailure{FailureKind::OutputUnwritable, failure.file(), failure.reason()});
        return false;
    }
    return true;
}

}  // namespace pelorin
