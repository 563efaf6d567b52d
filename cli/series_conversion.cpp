/*
 * Takes one loaded series from ordering through checking to its output files. The checks settle
 * into a list of findings and one refused flag before anything is written, and the callback, the
 * early return and the two text methods all read that same result. Writing is then a chain in
 * which a step starts only if the one before it succeeded, with the volumes first because the
 * later steps work from the list of written files. Findings, notes and failures go back in the
 * outcome; nothing is printed here.
 */
#include "cli/series_conversion.h"

#include <algorithm>

#include "cli/failure_message.h"
#include "cli/fill_block_check.h"
#include "cli/finding_lines.h"
#include "cli/nifti_check.h"
#include "series/position_order.h"
#include "series/series_loading.h"
#include "series/slice_runs.h"

namespace pelorin::cli {

namespace {

// The advice pointer doubles as the flag: a finding with advice refuses, one without warns.
// Clearing the pointer is therefore all it takes to turn a refusal into a warning.
bool isRefusal(const CheckedFinding& checked) {
    return checked.refusalAdvice != nullptr;
}

SeriesFindings checkedFindings(const DicomSeries& series, const SeriesSettings& settings) {
    SeriesFindings checked;
    SliceRuns runs;
    findSliceRuns(series, runs);
    checked.findings = checkSeries(series, runs);
    if (settings.mode == kFilledVolume) {
        if (auto fill = checkFillBlocks(series, runs)) {
            checked.findings.push_back(std::move(*fill));
        }
    }
    // The same condition as in volumeFormatsOf, so that scaling is checked only where a NIfTI file
    // may be asked for. Change the two together.
    if (settings.formats.wantsNifti() && settings.mode != kMultiRaw) {
        if (auto scaling = checkNiftiScaling(series, settings.values == SampleValues::Modality)) {
            checked.findings.push_back(std::move(*scaling));
        }
    }
    // --as-stored makes the other refusals warnings.
    for (CheckedFinding& finding : checked.findings) {
        // Runs after the last finding is added and before the flag is computed; a finding appended
        // later would keep its advice despite --as-stored.
        if (settings.asStored && !finding.isFirm) {
            finding.refusalAdvice = nullptr;
        }
    }
    checked.isRefused = std::any_of(checked.findings.begin(), checked.findings.end(), isRefusal);
    return checked;
}

// The detached headers beside the data files, unless the blocks hold compressed bytes
// (--as-stored), which no header describing raw samples may claim.
bool addHeaders(const SeriesSettings& settings, const DicomSeries& series, WrittenFiles& written,
                ProgressSink& progress, ErrorReporter& errors, std::vector<std::string>& notes) {
    // One compressed slice among many is enough to leave out the headers of the whole series.
    const bool isCompressed =
        std::any_of(series.slices.begin(), series.slices.end(),
                    [](const auto& slice) { return slice->isPixelDataEncapsulated; });
    // Compression costs a note per requested format but is no failure, so the function still
    // returns true. A header that fails ends the loop at once.
    for (const HeaderFormat format : settings.headers) {
        if (isCompressed) {
            notes.push_back(std::string("no ") +
                            (format == HeaderFormat::Nrrd ? "NRRD" : "MetaImage") +
                            " header written: the blocks hold compressed pixel data as stored, "
                            "not samples");
        } else if (!addDetachedHeaders(format, written, progress, errors, notes)) {
            return false;
        }
    }
    return true;
}

// The formats the volumes are written in: those of the settings, but where no NIfTI file can
// hold them, the .vol alone, and a note that says why.
VolumeFormats volumeFormatsOf(const SeriesSettings& settings, const DicomSeries& series,
                              std::vector<std::string>& notes) {
    if (!settings.formats.wantsNifti() || settings.mode == kMultiRaw) {
        return settings.formats;
    }
    SliceRuns runs;
    findSliceRuns(series, runs);
    const auto obstacle = niftiObstacle(series, runs, settings.values == SampleValues::Modality,
                                        settings.mode == kFilledVolume);
    if (!obstacle) {
        return settings.formats;
    }
    notes.push_back("no NIfTI file written: " + *obstacle +
                    (settings.formats.vol ? "" : "; the volumes are written as .vol files"));
    VolumeFormats volOnly;
    return volOnly;
}

}  // namespace

std::vector<std::string> SeriesFindings::warningTexts(
    bool verbose, const std::filesystem::path& namesBelow) const {
    std::vector<std::string> texts;
    for (const CheckedFinding& checked : findings) {
        // isRefused is set when any finding has advice left, so each finding lands in exactly one
        // of the two lists.
        if (!(isRefused && isRefusal(checked))) {
            for (std::string& line : warningLines(checked.finding, verbose, namesBelow)) {
                texts.push_back(std::move(line));
            }
        }
    }
    return texts;
}

std::vector<std::string> SeriesFindings::refusalTexts(
    bool verbose, const std::filesystem::path& namesBelow) const {
    std::vector<std::string> texts;
    for (const CheckedFinding& checked : findings) {
        if (isRefused && isRefusal(checked)) {
            texts.push_back(refusalText(checked, verbose, namesBelow));
        }
    }
    return texts;
}

SeriesOutcome convertOneSeries(const SeriesSettings& settings, DicomSeries& series,
                               const NativeText& outputBase, ProgressSink& progress,
                               const FindingsHeard& beforeWriting) {
    // Reorders the caller's series in place, before the checks, because the runs they look at
    // refer to slices by index.
    orderSeries(series);
    if (settings.order == SliceOrder::Position) {
        orderByPosition(series);
    }
    SeriesOutcome outcome;
    // Decided before any file is written.
    outcome.findings = checkedFindings(series, settings);
    // The callback hears the findings even when the series is refused; an empty callback counts as
    // consent.
    const bool goesOn = !beforeWriting || beforeWriting(outcome.findings);
    if (outcome.findings.isRefused || !goesOn) {
        return outcome;
    }
    // A named local, so it lives until the function returns, past every writer below.
    const ThreadCopyPath copying(settings.copyPath);
    CollectedFailures failures;
    // convertSeries reports success as 0, the others as true, and an option not asked for counts
    // as success. volumeFormatsOf runs before convertSeries is entered, so its note on NIfTI
    // precedes those on headers and previews.
    outcome.isComplete =
        convertSeries(settings.mode, series, outputBase, progress, failures, outcome.written,
                      settings.values, volumeFormatsOf(settings, series, outcome.notes)) == 0 &&
        addHeaders(settings, series, outcome.written, progress, failures, outcome.notes) &&
        (!settings.sidecar ||
         addSidecars(series, outcome.written, progress, failures, *settings.sidecar)) &&
        (!settings.preview ||
         addPreviews(series, outcome.written, progress, failures, outcome.notes));
    outcome.failures = std::move(failures.failures);
    return outcome;
}

}  // namespace pelorin::cli
