#pragma once

#include "batch/batch_run.h"
#include "cli/convert_options.h"

namespace pelorin::cli {

// pelorin-convert --batch: the batch the command gives (with what `host` sets beyond the options:
// the memory for whole files, and a listener that hears everything too), its warnings and progress
// on the terminal, then the failed series and the summary. Returns the exit status: 0 when every
// series was converted or skipped by choice, 3 when a series was refused or a folder or file
// could not be read, 1 when any failed or the tree, the index or the output folder could not be
// had.
int runBatchCommand(const ConvertCommand& command, const BatchOptions& host);

// pelorin-convert --index FILE ROOT: the index of the tree's slices, written whole or not at
// all, and its summary line. Returns 0, or 1 when the tree cannot be walked or the index not be
// written.
int runIndexCommand(const ConvertCommand& command);

}  // namespace pelorin::cli
