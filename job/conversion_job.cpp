#include "job/conversion_job.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>

#include "output/detached_header_export.h"
#include "output/filled_volume_export.h"
#include "output/nifti_export.h"
#include "output/output_failure.h"
#include "output/raw_slice_export.h"
#include "output/rescale_check.h"
#include "output/run_volume_export.h"
#include "output/single_volume_export.h"
#include "output/volume_preview.h"
#include "platform/list_directory.h"
#include "series/series_loading.h"
#include "series/slice_runs.h"

namespace pelorin {

namespace {

using Writer = void (*)(const DicomSeries&, const SeriesGeometry&, const SliceRuns&,
                        const NativeText&, ProgressSink&, WrittenFiles&, const ModalityRescale*,
                        const VolumeOutput&);

struct Conversion {
    ConversionMode mode;
    bool needsRuns;
    Writer write;
};

constexpr std::array<Conversion, 4> kConversions = {{
    {kMultiRaw, false,
     [](const DicomSeries& s, const SeriesGeometry&, const SliceRuns&, const NativeText& base,
        ProgressSink& p, WrittenFiles& w, const ModalityRescale* r,
        const VolumeOutput&) { writeRawSlices(s, base, p, w, r); }},
    {kSingleVolume, false,
     [](const DicomSeries& s, const SeriesGeometry& g, const SliceRuns&, const NativeText& base,
        ProgressSink& p, WrittenFiles& w, const ModalityRescale* r,
        const VolumeOutput& o) { writeSingleVolume(s, g, base, p, w, r, o); }},
    {kFilledVolume, true, writeFilledVolume},
    {kRunVolumes, true, writeRunVolumes},
}};

const Conversion* conversionOf(ConversionMode mode) {
    for (const auto& conversion : kConversions) {
        if (conversion.mode == mode) {
            return &conversion;
        }
    }
    return nullptr;
}

// Runs `write` and turns each way a writer can fail into the host's report; what was written
// before the failure stays.
bool reportingFailures(ErrorReporter& errors, const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const SliceChangedError& failure) {
        errors.reportError(
            ConversionFailure{FailureKind::SliceChanged, failure.file(), {}, {}, failure.claim()});
    } catch (const SliceReadError& failure) {
        errors.reportError(
            ConversionFailure{FailureKind::SliceUnreadable, failure.file(), failure.detail()});
    } catch (const OutputWriteError& failure) {
        errors.reportError(
            ConversionFailure{FailureKind::OutputUnwritable, failure.file(), failure.reason()});
    } catch (const FillLimitError& refusal) {
        ConversionFailure failure{FailureKind::TooManyFillBlocks};
        failure.fillBlocks = refusal.blocks();
        failure.mostFillBlocks = refusal.most();
        errors.reportError(failure);
    } catch (const ScratchMemoryError&) {
        errors.reportError(ConversionFailure{FailureKind::OutOfMemory});
    } catch (const std::bad_alloc&) {
        errors.reportError(ConversionFailure{FailureKind::OutOfMemory});
    } catch (const RescaleRefusal& refusal) {
        errors.reportError(ConversionFailure{
            FailureKind::CannotRescale, refusal.problem().file, {}, refusal.problem()});
    }
    return false;
}

// Lists and loads the folder's slices, in listing order; false when none loads (or no memory
// is left to hold them).
// With `keepsPaths`, series.filePaths keeps the listing's paths, which the reader's warning lines
// follow; without, only their count (a large folder's paths then take a fraction of the memory).
bool loadListedSeries(const NativeText& inputFolder, DicomSeries& series, bool keepsPaths) {
    try {
        if (keepsPaths) {
            series.listing = listDirectory(inputFolder, nativeFromAscii("*.*"), series.filePaths);
            loadSeries(series);
        } else {
            std::vector<NativeText> listed;
            series.listing = listDirectory(inputFolder, nativeFromAscii("*.*"), listed);
            loadSeries(series, listed);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void reportNoSlices(const NativeText& inputFolder, ErrorReporter& errors) {
    // The one message of a folder that yields nothing, whatever the cause.
    errors.reportError(
        ConversionFailure{FailureKind::NoSlices, std::filesystem::path(inputFolder)});
}

// The reader's own lines for the warnings its walks counted, file after file in listing order,
// on standard error: what the window's program has always written there. The slices and the
// skipped entries are each in listing order, so the listing interleaves them.
void writeReaderWarningLines(const DicomSeries& series) {
    std::size_t slice = 0;
    std::size_t skipped = 0;
    for (const auto& path : series.filePaths) {
        const DecodeWarningCounts* counts = nullptr;
        if (slice < series.slices.size() && series.slices[slice]->filePath() == path) {
            counts = &series.slices[slice++]->decodeWarnings;
        } else if (skipped < series.skipped.size() && series.skipped[skipped].path == path) {
            counts = &series.skipped[skipped++].decodeWarnings;
        } else {
            continue;  // past a failure of the loading: not parsed
        }
        for (std::size_t k = 0; k < kDecodeWarningKinds; ++k) {
            for (std::uint32_t n = 0; n < (*counts)[k]; ++n) {
                std::cerr << decodeWarningFacts(static_cast<DecodeWarning>(k)).line << '\n';
            }
        }
    }
    std::cerr.flush();
}

}  // namespace

bool loadConversionSeries(const NativeText& inputFolder, DicomSeries& series,
                          ErrorReporter& errors) {
    if (!loadListedSeries(inputFolder, series, false)) {
        reportNoSlices(inputFolder, errors);
        return false;
    }
    orderSeries(series);
    return true;
}

int convertSeries(ConversionMode mode, const DicomSeries& series, const NativeText& outputBase,
                  ProgressSink& progress, ErrorReporter& errors, WrittenFiles& written,
                  SampleValues values, const VolumeFormats& formats) {
    const Conversion* conversion = conversionOf(mode);
    if (conversion == nullptr) {
        return -1;
    }
    const bool isDone = reportingFailures(errors, [&] {
        // Measured once: the runs and the writer's pitches and placements share it.
        const SeriesGeometry geometry = seriesGeometry(series);
        // Before any file exists: a series that cannot be rescaled leaves nothing behind.
        std::optional<ModalityRescale> rescale;
        if (values == SampleValues::Modality) {
            rescale = checkRescale(series);
        }
        SliceRuns runs;
        if (conversion->needsRuns) {
            findSliceRuns(series, geometry, runs);
        }
        // Differing factors (which the host warns of) leave the samples unscaled.
        const VolumeOutput output{
            formats, niftiScalingOf(series, rescale.has_value()).value_or(NiftiScaling{})};
        conversion->write(series, geometry, runs, outputBase, progress, written,
                          rescale ? &*rescale : nullptr, output);
    });
    return isDone ? 0 : -1;
}

bool addDetachedHeaders(HeaderFormat format, WrittenFiles& written, ProgressSink& progress,
                        ErrorReporter& errors, std::vector<std::string>& notes) {
    return reportingFailures(errors,
                             [&] { writeDetachedHeaders(format, written, progress, notes); });
}

bool addSidecars(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                 ErrorReporter& errors, const SidecarOptions& options) {
    return reportingFailures(errors, [&] { writeSidecars(series, written, progress, options); });
}

bool addPreviews(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                 ErrorReporter& errors, std::vector<std::string>& notes) {
    return reportingFailures(errors, [&] { writePreviews(series, written, progress, notes); });
}

int runConversion(ConversionMode mode, const NativeText& inputFolder, const NativeText& outputBase,
                  ProgressSink& progress, ErrorReporter& errors) {
    // Everything lives in this frame, so every way out releases it.
    DicomSeries series;
    const bool isLoaded = loadListedSeries(inputFolder, series, true);
    writeReaderWarningLines(series);
    if (!isLoaded) {
        reportNoSlices(inputFolder, errors);
        return -1;
    }
    orderSeries(series);
    WrittenFiles written;
    return convertSeries(mode, series, outputBase, progress, errors, written);
}

}  // namespace pelorin
