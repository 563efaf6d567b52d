/*
 * Turns the outcomes of a batch into its closing text. The outcomes are first counted into a
 * tally, from which the summary line is built; the lines for failed series are made from the
 * outcomes themselves. Nothing is printed here, and control characters in names and reasons are
 * left as they are for the caller to escape.
 */
#include "cli/batch_report.h"

#include <algorithm>

#include "cli/conversion_summary.h"
#include "cli/convert_options.h"
#include "cli/decimal_text.h"
#include "job/file_names_text.h"

namespace pelorin::cli {

BatchTally tallyOf(const std::vector<BatchOutcome>& outcomes) {
    BatchTally tally;
    for (const BatchOutcome& outcome : outcomes) {
        // Converted and failed are read from the manifest status, the three kinds of skip from the
        // skip reason.
        tally.converted += outcome.entry.status == ManifestStatus::kConverted ? 1 : 0;
        tally.upToDate += outcome.skip == SkipReason::kUpToDate ? 1 : 0;
        tally.refused += outcome.skip == SkipReason::kRefused ? 1 : 0;
        tally.leftOut += outcome.skip == SkipReason::kLeftOut ? 1 : 0;
        tally.failed += outcome.entry.status == ManifestStatus::kFailed ? 1 : 0;
        // Added for every outcome, whatever its status, so the totals follow what was reported as
        // written.
        tally.files += outcome.filesWritten;
        tally.bytes += outcome.bytesWritten;
    }
    return tally;
}

// `series` is printed as given and not checked against the tally, so both should come from the
// same outcomes.
std::string batchSummary(const BatchTally& tally, std::size_t series, std::uint64_t slices,
                         const std::optional<Shard>& shard, double seconds) {
    std::string text = "batch: ";
    if (shard) {
        text +=
            "shard " + std::to_string(shard->index) + " of " + std::to_string(shard->count) + ": ";
    }
    // Skipped is the sum of the three reasons: 1 up to date, 1 refused and 0 left out give "2
    // skipped".
    text += counted(series, "series", "series") + ": " + std::to_string(tally.converted) +
            " converted, " + std::to_string(tally.upToDate + tally.refused + tally.leftOut) +
            " skipped";
    std::vector<std::string> why;
    if (tally.upToDate != 0) {
        why.push_back(std::to_string(tally.upToDate) + " up to date");
    }
    if (tally.refused != 0) {
        why.push_back(std::to_string(tally.refused) + " refused");
    }
    if (tally.leftOut != 0) {
        why.push_back(std::to_string(tally.leftOut) + " left out by --skip");
    }
    // The first reason opens the bracket and the last closes it, so a single one gives " (1
    // refused)" and none gives no brackets at all.
    for (std::size_t i = 0; i < why.size(); ++i) {
        text += (i == 0 ? " (" : ", ") + why[i] + (i + 1 == why.size() ? ")" : "");
    }
    return text + ", " + std::to_string(tally.failed) + " failed; " +
           counted(slices, "slice", "slices") + "; wrote " + counted(tally.files, "file", "files") +
           " (" + std::to_string(tally.bytes) + " bytes, " + readableSize(tally.bytes) + ") in " +
           decimalText(seconds, 3) + " s";
}

std::vector<std::string> failureLines(const std::vector<BatchOutcome>& outcomes) {
    // Pointers into `outcomes`, so sorting moves no outcome and the caller's order stays as it
    // was.
    std::vector<const BatchOutcome*> failed;
    for (const BatchOutcome& outcome : outcomes) {
        if (outcome.entry.status == ManifestStatus::kFailed) {
            failed.push_back(&outcome);
        }
    }
    // Names compare character by character, not as numbers: "S10" comes before "S2".
    std::sort(failed.begin(), failed.end(),
              [](const BatchOutcome* a, const BatchOutcome* b) { return a->name < b->name; });
    std::vector<std::string> lines;
    for (const BatchOutcome* outcome : failed) {
        lines.push_back(std::string(kConvertProgram) + ": failed: " + outcome->name + ": " +
                        outcome->entry.reason);
    }
    return lines;
}

}  // namespace pelorin::cli
