#include "cli/batch_command.h"

#include <chrono>
#include <iostream>
#include <new>
#include <unordered_set>

#include "batch/batch_source.h"
#include "cli/batch_console.h"
#include "cli/batch_report.h"
#include "cli/control_escapes.h"
#include "cli/tree_summary.h"
#include "platform/is_terminal.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/utf8_text.h"
#include "series/index_file.h"

namespace pelorin::cli {

namespace {

namespace fs = std::filesystem;

void printError(const std::string& text) {
    std::cerr << kConvertProgram << ": " << escapeControls(text) << "\n" << std::flush;
}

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
    options.listener = &console;
    const BatchResult result = runBatch(options);
    console.finish();
    if (result.stopped) {
        printError(*result.stopped);
        return kExitFailure;
    }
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
    if (tally.failed != 0 || result.manifestFailure) {
        return kExitFailure;
    }
    return tally.refused != 0 || result.isAnythingUnreadable() ? kExitLeftOut : kExitSuccess;
}

int runIndexCommand(const ConvertCommand& command) {
    const fs::path root(command.root);
    if (const auto problem = treeRootProblem(root)) {
        printError(*problem);
        return kExitFailure;
    }
    const fs::path& file = *command.indexFile;
    try {
        IndexWriter writer(file, indexRootOf(root));
        std::unordered_set<std::string> keys;
        UnreadableEntries unreadable;
        const TreeScanCounts counts = scanTree(
            root,
            [&](const SliceHeader& header, const NativeText& relative, std::int64_t modified) {
                const SeriesFacts facts = seriesFactsOf(header);
                const SliceRecord record = sliceRecordOf(header, relative, modified);
                keys.insert(seriesKeyOf(facts, record));
                writer.add(record, facts);
            },
            {}, 0,
            [&](const fs::path& relative, bool isFolder) {
                (isFolder ? unreadable.folders : unreadable.files).push_back(relative);
                writer.addUnreadable(isFolder, relative);
            });
        if (counts.folders == 0) {
            printError("cannot list folder: " + utf8Text(root.native()));
            return kExitFailure;
        }
        for (const IndexCount& count : indexCountsOf(counts)) {
            writer.addCount(count.name, count.value);
        }
        writer.finish();
        if (!command.quiet) {
            std::cout << "index: "
                      << escapeControls(
                             treeSummary(counts, keys.size(), unreadable, command.verbose) +
                             "; written to " + pathMessageText(file))
                      << "\n"
                      << std::flush;
        }
        return kExitSuccess;
    } catch (const OutputWriteError& failure) {
        printError("cannot write index file: " + pathMessageText(failure.file()) + " (" +
                   failure.reason() + ")");
    } catch (const std::bad_alloc&) {
        printError("not enough memory for the index of the tree: " + utf8Text(root.native()));
    }
    return kExitFailure;
}

}  // namespace pelorin::cli
