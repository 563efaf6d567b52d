#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/series_checks.h"
#include "cli/slice_order.h"
#include "job/conversion_job.h"
#include "output/slice_copier.h"

namespace pelorin::cli {

// How one series is converted, by the single-folder command and by each series of a batch alike.
struct SeriesSettings {
    ConversionMode mode = kMultiRaw;
    std::vector<HeaderFormat> headers;
    VolumeFormats formats;                  // the files of each volume
    std::optional<SidecarOptions> sidecar;  // a JSON sidecar beside each volume
    bool preview = false;                   // a picture beside each volume
    SliceOrder order = SliceOrder::InstanceNumber;
    SampleValues values = SampleValues::Stored;
    bool asStored = false;  // refusals become warnings, all but the cap on fill blocks
    // The copy path of this conversion's writers; the process's (copyPath) when empty.
    std::optional<CopyPath> copyPath;
};

// What the checks found of the ordered series, and whether they refuse it.
struct SeriesFindings {
    // In the checks' order; with --as-stored, the refusals it lifts are warnings (no advice).
    std::vector<CheckedFinding> findings;
    // A refusal stands: --as-stored was not given, or the refusal is one it does not lift.
    bool isRefused = false;

    // The warnings as the manifest keeps them, one text each: every finding but the refusals
    // that stand, the files named as warnings name them unless `verbose` names all (by their
    // paths below `namesBelow`, where given).
    std::vector<std::string> warningTexts(bool verbose,
                                          const std::filesystem::path& namesBelow = {}) const;
    // The refusals that stand, one text each.
    std::vector<std::string> refusalTexts(bool verbose,
                                          const std::filesystem::path& namesBelow = {}) const;
};

// The result of one series' conversion. Nothing is printed: the host says what it likes.
struct SeriesOutcome {
    SeriesFindings findings;
    WrittenFiles written;            // the files finished, in that order (all, when complete)
    std::vector<std::string> notes;  // after writing: the headers left out, and why
    std::vector<ConversionFailure> failures;
    bool isComplete = false;  // not refused, and every writer and header ran to its end

    bool isRefused() const { return findings.isRefused; }
};

// Told of the findings once they are known, before anything is written; false when nothing is
// to be written after all (the host has its own reason).
using FindingsHeard = std::function<bool(const SeriesFindings& findings)>;

// Orders the series (by Instance Number, then by position where `settings` says so), checks it
// and, unless a refusal stands or `beforeWriting` says no, converts it into files named after
// `outputBase` and writes the detached headers beside them: the single-folder rules, for one
// series of any origin.
SeriesOutcome convertOneSeries(const SeriesSettings& settings, DicomSeries& series,
                               const NativeText& outputBase, ProgressSink& progress,
                               const FindingsHeard& beforeWriting = {});

}  // namespace pelorin::cli
