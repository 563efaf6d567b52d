#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "job/conversion_job.h"
#include "job/folder_series.h"
#include "job/refusal_policy.h"
#include "job/series_settings.h"

namespace pelorin {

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
    WrittenFiles written;  // the files finished, in that order (all, when complete)
    // After writing: the headers, NIfTI files and previews left out, and why; the NIfTI files'
    // scaling where the slices' factors differ.
    std::vector<std::string> notes;
    std::vector<ConversionFailure> failures;
    // Of a folder that leaves no series to convert: why, in the converter's words without its
    // name (loadFolderSeries); nothing is planned or written then.
    std::string folderProblem;
    bool isComplete = false;  // not refused, and every writer and header ran to its end
    // Every slice was of a kind the settings leave out: nothing is planned or written, and the
    // findings hold only the one that says so.
    bool isAllLeftOut = false;

    bool isRefused() const { return findings.isRefused; }
};

// Told of the findings once they are known, before anything is written; false when nothing is
// to be written after all (the host has its own reason).
using FindingsHeard = std::function<bool(const SeriesFindings& findings)>;

// Plans the series (planSeries: ordered by Instance Number, then by position where `settings`
// says so, measured once, checked) and, unless a refusal stands or `beforeWriting` says no,
// converts it into files named after `outputBase` and writes the detached headers beside them:
// the single-folder rules, for one series of any origin.
SeriesOutcome runSeriesJob(const SeriesSettings& settings, DicomSeries& series,
                           const NativeText& outputBase, ProgressSink& progress,
                           const FindingsHeard& beforeWriting = {});

// A folder to convert: its slices, listed as `paths` says, and of them the series `selector`
// names (all without one).
struct FolderSource {
    NativeText folder;
    std::optional<std::string> selector;
    ListedPaths paths = ListedPaths::CountOnly;
};

// The same of the series a folder gives. A folder that yields no slice also reports NoSlices
// among the failures.
SeriesOutcome runSeriesJob(const SeriesSettings& settings, const FolderSource& source,
                           const NativeText& outputBase, ProgressSink& progress,
                           const FindingsHeard& beforeWriting = {});

}  // namespace pelorin
