/*
 * Runs the conversion of a loaded DICOM series and turns what stops it into a report to the host.
 * convertSeries finds its writer in a table by mode, convertStackedVolumes calls its one writer
 * directly; both settle the rescale before the writer starts. The add functions work on the
 * `written` list that a conversion has filled, so they come after it. All of these go through
 * reportingFailures, which maps exceptions to ConversionFailure and success to a bool.
 * runConversion instead hands a folder to runSeriesJob and passes on the failures of its outcome.
 */
#include "job/conversion_job.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>

#include "job/folder_series.h"
#include "job/series_job.h"
#include "output/detached_header_export.h"
#include "output/filled_volume_export.h"
#include "output/nifti_export.h"
#include "output/output_failure.h"
#include "output/raw_slice_export.h"
#include "output/rescale_check.h"
#include "output/run_volume_export.h"
#include "output/single_volume_export.h"
#include "output/stacked_volumes_export.h"
#include "output/volume_preview.h"

namespace pelorin {

namespace {

using Writer = void (*)(const DicomSeries&, const SeriesGeometry&, const SliceRuns&,
                        const NativeText&, ProgressSink&, WrittenFiles&, const ModalityRescale*,
                        const VolumeOutput&);

struct Conversion {
    ConversionMode mode;
    Writer write;
};

// Lambdas adapt the two writers that take fewer arguments: raw slices go without geometry, runs
// and volume output, the single volume without runs. They capture nothing, as they must to convert
// to the plain function pointer Writer. A new mode needs a row here and a larger array size, or
// conversionOf will not find it.
constexpr std::array<Conversion, 4> kConversions = {{
    {kMultiRaw,
     [](const DicomSeries& s, const SeriesGeometry&, const SliceRuns&, const NativeText& base,
        ProgressSink& p, WrittenFiles& w, const ModalityRescale* r,
        const VolumeOutput&) { writeRawSlices(s, base, p, w, r); }},
    {kSingleVolume,
     [](const DicomSeries& s, const SeriesGeometry& g, const SliceRuns&, const NativeText& base,
        ProgressSink& p, WrittenFiles& w, const ModalityRescale* r,
        const VolumeOutput& o) { writeSingleVolume(s, g, base, p, w, r, o); }},
    {kFilledVolume, writeFilledVolume},
    {kRunVolumes, writeRunVolumes},
}};

// Null for a mode without a row: the enum has a fixed underlying type, so a caller can pass a
// value such as 4 that names no enumerator.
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
    // Only the types caught below become reports; an exception of another type passes on to the
    // caller. Each handler reports once and then reaches the `return false` at the end.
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
        // The file is copied out of the problem because failureText names `failure.file` and does
        // not look at the one inside `rescale`.
        errors.reportError(ConversionFailure{
            FailureKind::CannotRescale, refusal.problem().file, {}, refusal.problem()});
    }
    return false;
}

// The rescale of the samples to modality values where they are asked for, none otherwise; taken
// before any file exists, so that a series that cannot be rescaled (RescaleRefusal) leaves
// nothing behind.
std::optional<ModalityRescale> rescaleFor(const DicomSeries& series, SampleValues values) {
    if (values != SampleValues::Modality) {
        return std::nullopt;
    }
    return checkRescale(series);
}

}  // namespace

int convertSeries(ConversionMode mode, const DicomSeries& series, const SeriesPlan& plan,
                  const NativeText& outputBase, ProgressSink& progress, ErrorReporter& errors,
                  WrittenFiles& written, SampleValues values, const VolumeFormats& formats) {
    const Conversion* conversion = conversionOf(mode);
    // An unknown mode ends here with -1 and nothing sent to `errors`, so a caller cannot count on
    // a report for every -1.
    if (conversion == nullptr) {
        return -1;
    }
    const bool isDone = reportingFailures(errors, [&] {
        // Taken inside the lambda so that a RescaleRefusal is caught and reported as
        // CannotRescale. As a local of the lambda it also outlives the writer's call, which gets a
        // pointer to it.
        const std::optional<ModalityRescale> rescale = rescaleFor(series, values);
        // Differing factors (which the host warns of) leave the samples unscaled.
        const VolumeOutput output{
            formats, niftiScalingOf(series, rescale.has_value()).value_or(NiftiScaling{})};
        // The rescale pointer is null unless modality values were asked for. Geometry and runs are
        // taken from `plan` as they stand, so the plan must have been made for this very series in
        // its present order.
        conversion->write(series, plan.geometry, plan.runs, outputBase, progress, written,
                          rescale ? &*rescale : nullptr, output);
    });
    return isDone ? 0 : -1;
}

int convertStackedVolumes(const DicomSeries& series, std::size_t volumes,
                          const VolumeSeriesAxis& axis, const SeriesGeometry& firstGeometry,
                          const NativeText& outputBase, ProgressSink& progress,
                          ErrorReporter& errors, WrittenFiles& written, SampleValues values,
                          const VolumeFormats& formats) {
    // There is no mode to look up here, so unlike in convertSeries every -1 has been reported
    // through `errors`.
    const bool isDone = reportingFailures(errors, [&] {
        const std::optional<ModalityRescale> rescale = rescaleFor(series, values);
        const VolumeOutput output{
            formats, niftiScalingOf(series, rescale.has_value()).value_or(NiftiScaling{})};
        writeStackedVolumes(series, volumes, axis, firstGeometry, outputBase, progress, written,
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
                  ProgressSink& progress, ErrorReporter& errors,
                  const FindingsHeard& beforeWriting) {
    SeriesSettings settings;
    settings.mode = mode;
    settings.refuses = false;
    // The job gathers its failures in the outcome, so `errors` hears of them only once it has
    // returned, in the order of the list.
    const SeriesOutcome outcome = runSeriesJob(
        settings, FolderSource{inputFolder, std::nullopt, ListedPaths::WithReaderLines}, outputBase,
        progress, beforeWriting);
    for (const ConversionFailure& failure : outcome.failures) {
        errors.reportError(failure);
    }
    // The result follows isComplete and not the list of failures: a conversion stopped by
    // `beforeWriting` also gives -1, though the list may be empty.
    return outcome.isComplete ? 0 : -1;
}

}  // namespace pelorin
