#pragma once

#include <cstdint>

#include "cli/batch_console.h"
#include "cli/convert_options.h"

namespace pelorin::cli {

// What a host may set of a batch beyond its options: the memory in which the walk keeps whole
// slice files for the conversions made while it goes on, and who is told of every slice the
// writers copy (a test that stops a batch part way ends the process there).
struct BatchTuning {
    std::uint64_t keptBytes = std::uint64_t{12} << 20;
    SliceHeard onSlice;
};

// pelorin-convert --batch: every series of the tree command.root (this shard's, with --shard)
// into its own files below command.outputFolder, several series at once, then the manifest and
// the summary. Returns the exit status: 0 when every series was converted or skipped by choice,
// 1 when any failed or the tree, the index or the output folder could not be had.
int runBatch(const ConvertCommand& command, const BatchTuning& tuning = {});

// pelorin-convert --index FILE ROOT: the index of the tree's slices, written whole or not at
// all, and its summary line. Returns 0, or 1 when the tree cannot be walked or the index not be
// written.
int runIndex(const ConvertCommand& command);

}  // namespace pelorin::cli
