#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_series.h"
#include "cli/convert_options.h"

namespace pelorin::cli {

// What a batch prints at its end: the series that failed and the summary.

// The series by what became of them, and what the converted ones wrote.
struct BatchTally {
    std::size_t converted = 0;
    std::size_t upToDate = 0;
    std::size_t refused = 0;
    std::size_t leftOut = 0;  // every slice of a kind --skip leaves out
    std::size_t failed = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

BatchTally tallyOf(const std::vector<BatchOutcome>& outcomes);

// "batch: 12 series: 9 converted, 2 skipped (1 up to date, 1 refused), 1 failed; 1200 slices;
// wrote 24 files (2457600 bytes, 2.3 MiB) in 1.234 s", with "shard 0 of 2: " after "batch: "
// for a shard.
std::string batchSummary(const BatchTally& tally, std::size_t series, std::uint64_t slices,
                         const std::optional<Shard>& shard, double seconds);

// "pelorin-convert: failed: NAME: REASON" for each series that failed, by name.
std::vector<std::string> failureLines(const std::vector<BatchOutcome>& outcomes);

}  // namespace pelorin::cli
