#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_listener.h"
#include "batch/batch_series.h"
#include "batch/shard.h"
#include "batch/unreadable_entries.h"
#include "job/series_job.h"
#include "series/tree_scan.h"

namespace pelorin {

// A batch: every series of a tree (of a shard of it) into its own files below an output folder.
struct BatchOptions {
    std::filesystem::path root;
    std::filesystem::path outputFolder;
    std::string namePattern;  // as --name gives it, already checked
    SeriesSettings settings;  // each series'
    std::optional<Shard> shard;
    // The tree's slices as an index lists them, rather than as a walk finds them.
    std::optional<std::filesystem::path> indexFile;
    bool force = false;  // convert also what is up to date
    // The memory in which the walk keeps whole slice files for the conversions made during it.
    std::uint64_t keptBytes = std::uint64_t{12} << 20;
    BatchListener* listener = nullptr;  // hears of the batch's progress and findings
};

// What became of a batch.
struct BatchResult {
    // Why it stopped before converting: the tree, its index or the output folder could not be
    // had ("no such folder: ROOT", "cannot write output folder: F (REASON)", ...).
    std::optional<std::string> stopped;
    std::vector<BatchOutcome> outcomes;  // one a series of the run
    TreeScanCounts counts;               // what the walk (or the index) met
    std::size_t treeSeries = 0;          // the series of the whole tree
    std::uint64_t slices = 0;            // of the run's series
    UnreadableEntries unreadable;
    // The manifest could not be written: "cannot write output file: F (REASON)".
    std::optional<std::string> manifestFailure;

    // A folder that could not be entered, or a file that could not be read: left out.
    bool isAnythingUnreadable() const;
};

// Converts every series of the tree options.root (this shard's, with a shard) into its own files
// below options.outputFolder, several series at once, then writes the manifest. Prints nothing.
BatchResult runBatch(const BatchOptions& options);

}  // namespace pelorin
