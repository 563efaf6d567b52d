/*
 * Runs the two tree commands and turns their results into terminal text and an exit status. For a
 * batch, the parsed command is laid over the host's options and a console is put in as the
 * listener; after the run come the errors, the failed series and the summary, in that order.
 * Errors and failures go to standard error even with --quiet, while the summary goes to standard
 * output and is left out.
 */
#include "cli/batch_command.h"

#include <chrono>
#include <iostream>

#include "batch/tree_index.h"
#include "cli/batch_console.h"
#include "cli/batch_report.h"
#include "cli/control_escapes.h"
#include "cli/tree_summary.h"
#include "platform/is_terminal.h"
#include "platform/path_bytes.h"

namespace pelorin::cli {

namespace {

namespace fs = std::filesystem;

void printError(const std::string& text) {
    std::cerr << kConvertProgram << ": " << escapeControls(text) << "\n" << std::flush;
}

// Starts from a copy of the host's options, so whatever the command does not set keeps the host's
// value.
BatchOptions batchOptionsOf(const ConvertCommand& command, const BatchOptions& host) {
    BatchOptions options = host;
    options.root = fs::path(command.root);
    options.outputFolder = fs::path(command.outputFolder);
    options.namePattern = command.namePattern;
    options.settings = seriesSettingsOf(command);
    options.shard = command.shard;
    options.indexFile = command.indexFile;
    options.force = command.force;
    return options;
}

}  // namespace

int runBatchCommand(const ConvertCommand& command, const BatchOptions& host) {
    const auto start = std::chrono::steady_clock::now();
    BatchOptions options = batchOptionsOf(command, host);
    BatchConsole console(!command.quiet && isTerminal(stderr), command.quiet, command.verbose,
                         host.listener);
    // Replaces the host's listener, which still hears everything because the console was given it
    // above. The console must outlive the run.
    options.listener = &console;
    const BatchResult result = runBatch(options);
    console.finish();
    if (result.stopped) {
        printError(*result.stopped);
        return kExitFailure;
    }
    // No return here: the series were converted all the same, so their failures and the summary
    // are still printed, and the status becomes a failure further down.
    if (result.manifestFailure) {
        printError(*result.manifestFailure);
    }
    for (const std::string& line : failureLines(result.outcomes)) {
        std::cerr << escapeControls(line) << "\n";
    }
    std::cerr.flush();
    const BatchTally tally = tallyOf(result.outcomes);
    if (!command.quiet) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The line names the folders and files the walk could not read.
        std::cout << "tree: "
                  << escapeControls(treeSummary(result.counts, result.treeSeries, result.unreadable,
                                                command.verbose))
                  << "\n"
                  << batchSummary(tally, result.outcomes.size(), result.slices, command.shard,
                                  seconds)
                  << "\n"
                  << std::flush;
    }
    // Failure outranks what was left out: with 1 series failed and 2 refused the status is
    // kExitFailure, not kExitLeftOut.
    if (tally.failed != 0 || result.manifestFailure) {
        return kExitFailure;
    }
    // Series that are up to date or left out by --skip do not count here, so a second run with
    // nothing to do succeeds.
    return tally.refused != 0 || result.isAnythingUnreadable() ? kExitLeftOut : kExitSuccess;
}

int runIndexCommand(const ConvertCommand& command) {
    // The command must carry an index file; it is dereferenced without a test.
    const fs::path& file = *command.indexFile;
    const TreeIndexResult result = writeTreeIndex(fs::path(command.root), file);
    if (result.stopped) {
        printError(*result.stopped);
        return kExitFailure;
    }
    if (!command.quiet) {
        std::cout << "index: "
                  << escapeControls(treeSummary(result.counts, result.series, result.unreadable,
                                                command.verbose) +
                                    "; written to " + pathMessageText(file))
                  << "\n"
                  << std::flush;
    }
    // Unreadable folders and files do not change this status, unlike in a batch.
    return kExitSuccess;
}

}  // namespace pelorin::cli
