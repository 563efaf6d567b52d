#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "series/dicom_series.h"
#include "series/slice_run.h"

namespace pelorin::cli {

// One thing that would make a conversion of the ordered series surprising: a fact and what the
// conversion makes of it, and the slice files it counts.
struct SeriesFinding {
    // A plain text is a fact without a consequence of its own.
    SeriesFinding(std::string factText = {}, std::string consequenceText = {})
        : fact(std::move(factText)), consequence(std::move(consequenceText)) {}

    std::string fact;         // "7 slices hold compressed pixel data (...)"
    std::string consequence;  // "the output holds the compressed bytes, not samples"
    // The slice files it counts, in series order; none where it concerns the series as a whole.
    std::vector<std::filesystem::path> files;
    // Where set, the same said of one slice, which --verbose says of each file instead.
    std::string perSlice;
    // Said only with --verbose: a fact about something no conversion uses, which an ordinary
    // series holds as often as not.
    bool isVerboseOnly = false;
};

using Finding = std::optional<SeriesFinding>;

// A check of the table and, for one that stops a conversion unless --as-stored is given, what
// the user can do instead.
struct SeriesCheck {
    Finding (*find)(const DicomSeries& series, const SliceRuns& runs);
    const char* refusalAdvice = nullptr;
};

// A finding of the series with its check's advice (null for a warning).
struct CheckedFinding {
    SeriesFinding finding;
    const char* refusalAdvice;
    bool isFirm = false;  // a refusal that --as-stored does not make a warning
};

// Every check of the table on the ordered series (at least one slice) and its runs, in table
// order: --info prints each finding as a warning, a conversion says each on standard error or,
// for a check with advice, refuses the series.
std::vector<CheckedFinding> checkSeries(const DicomSeries& series, const SliceRuns& runs);

}  // namespace pelorin::cli
