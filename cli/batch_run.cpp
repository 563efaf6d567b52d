#include "cli/batch_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "cli/ahead_marks.h"
#include "cli/batch_ahead.h"
#include "cli/batch_lock.h"
#include "cli/batch_report.h"
#include "cli/batch_series.h"
#include "cli/batch_source.h"
#include "cli/control_escapes.h"
#include "cli/preview_page.h"
#include "cli/terminal_test.h"
#include "cli/tree_summary.h"
#include "cli/utf8_text.h"
#include "platform/folder_listing.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/usable_cores.h"
#include "series/uid_hash.h"

namespace pelorin::cli {

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

void printError(const std::string& text) {
    std::cerr << kConvertProgram << ": " << escapeControls(text) << "\n" << std::flush;
}

// Why `root` cannot be walked, where it cannot: as the single-folder command words a folder.
std::optional<std::string> rootProblem(const fs::path& root) {
    if (folderIdentity(root)) {
        return std::nullopt;
    }
    std::error_code error;
    const auto status = fs::status(root, error);
    const std::string text = utf8Text(root.native());
    if (status.type() == fs::file_type::not_found) {
        return "no such folder: " + text;
    }
    if (status.type() != fs::file_type::none && status.type() != fs::file_type::directory) {
        return "not a folder: " + text;
    }
    return "cannot list folder: " + text + (error ? " (" + error.message() + ")" : "");
}

// A folder that could not be entered, or a file that could not be read: the run left it out.
bool isAnythingUnreadable(const TreeScanCounts& counts) {
    return counts.walkSkips[static_cast<std::size_t>(TreeSkip::kUnreadableFolder)] != 0 ||
           counts.notSlices[static_cast<std::size_t>(ReadFailureKind::kCannotOpen)] != 0;
}

// The output folder opened, and the batch's working folders in it there (no links), or the
// batch stops.
std::shared_ptr<const OutputTree> preparedTree(const fs::path& outputFolder) {
    const auto cannotWrite = [](const fs::path& folder, const std::string& reason) {
        printError("cannot write output folder: " + pathMessageText(folder) + " (" + reason + ")");
        return nullptr;
    };
    std::shared_ptr<const OutputTree> tree;
    try {
        tree = std::make_shared<const OutputTree>(outputFolder);
    } catch (const OutputWriteError& failure) {
        // Named as the first working folder that cannot be made in it.
        return cannotWrite(outputFolder / kNamesFolder, failure.reason());
    }
    try {
        NameRecords(tree).prepare();
        return tree;
    } catch (const OutputWriteError& failure) {
        return cannotWrite(failure.file(), failure.reason());
    }
}

// This run's locks on the output folder, or the batch stops: another run converts the same
// series into it.
std::optional<BatchLocks> lockedFolder(const ConvertCommand& command,
                                       const fs::path& outputFolder) {
    try {
        std::string busy;
        std::optional<BatchLocks> locks = lockOutputFolder(outputFolder, command.shard, busy);
        if (!locks) {
            printError(busy);
        }
        return locks;
    } catch (const OutputWriteError& failure) {
        printError("cannot write output folder: " + pathMessageText(failure.file()) + " (" +
                   failure.reason() + ")");
        return std::nullopt;
    }
}

SeriesShare shareOf(const std::optional<Shard>& shard) {
    if (!shard || shard->count <= 1) {
        return {};
    }
    return [shard = *shard](const std::string& key) {
        return shardOf(key, shard.count) == shard.index;
    };
}

// The series in the order they are begun: the largest first, so that the last to finish are
// small ones.
std::vector<std::size_t> workOrder(const SeriesCatalogue& catalogue) {
    std::vector<std::size_t> order(catalogue.series().size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const auto& series = catalogue.series();
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return series[a].slices.size() != series[b].slices.size()
                   ? series[a].slices.size() > series[b].slices.size()
                   : series[a].key < series[b].key;
    });
    return order;
}

// Runs `convertOne` on every index of `order`, `workers` at once.
void runPool(const std::vector<std::size_t>& order, std::size_t workers,
             const std::function<void(std::size_t index)>& convertOne) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k = next++; k < order.size(); k = next++) {
            convertOne(order[k]);
        }
    };
    std::vector<std::jthread> threads;
    try {
        for (std::size_t w = 1; w < workers; ++w) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads: this one converts what the others do not.
    }
    work();
}

std::optional<BatchSource> sourceOf(const ConvertCommand& command, const fs::path& root,
                                    AheadConversions* ahead) {
    const SeriesShare share = shareOf(command.shard);
    try {
        if (command.indexFile) {
            return readBatchSource(root, *command.indexFile, share);
        }
        BatchSource source = walkBatchSource(root, share, ahead);
        if (ahead != nullptr) {
            ahead->walkDone();
        }
        if (source.counts.folders == 0) {
            printError("cannot list folder: " + utf8Text(root.native()));
            return std::nullopt;
        }
        return source;
    } catch (const IndexFileError& failure) {
        printError(failure.what());
    } catch (const std::bad_alloc&) {
        printError("not enough memory for the slices of the tree: " + utf8Text(root.native()));
    }
    return std::nullopt;
}

}  // namespace

int runBatch(const ConvertCommand& command, const BatchTuning& tuning) {
    const auto start = Clock::now();
    const fs::path root(command.root);
    const fs::path outputFolder(command.outputFolder);
    if (const auto problem = rootProblem(root)) {
        printError(*problem);
        return kExitFailure;
    }
    std::string patternError;
    const auto pattern = NamePattern::parse(command.namePattern, patternError);
    const SliceHeard& onSlice = tuning.onSlice;
    // A walk finds the batch's working folders made, so that one over an output folder inside the
    // tree meets them whether or not series are converted while it goes on. The working folders
    // are made and the run's locks held before anything in them is touched; from an index, once
    // it has been read.
    std::shared_ptr<const OutputTree> tree;
    std::optional<BatchLocks> locks;
    const auto prepareAndLock = [&] {
        tree = preparedTree(outputFolder);
        if (tree) {
            locks = lockedFolder(command, outputFolder);
        }
        return locks.has_value();
    };
    if (!command.indexFile && !prepareAndLock()) {
        return kExitFailure;
    }
    // A walk converts series ahead, from the files it read whole, but for a shard of the tree,
    // whose walk reads every file of the others too.
    std::optional<AheadConversions> ahead;
    if (!command.indexFile && !(command.shard && command.shard->count > 1)) {
        ahead.emplace(AheadSettings{.settings = seriesSettingsOf(command),
                                    .pattern = &*pattern,
                                    .root = root,
                                    .tree = tree,
                                    .force = command.force,
                                    .onSlice = onSlice,
                                    .budget = tuning.keptBytes});
    }
    if (ahead) {
        ahead->prepare();
    }
    std::optional<BatchSource> source = sourceOf(command, root, ahead ? &*ahead : nullptr);
    if (!source) {
        return kExitFailure;
    }
    if (command.indexFile && !prepareAndLock()) {
        return kExitFailure;
    }
    const auto names = nameTreeSeries(source->allSeries, *pattern);
    // What conversions made ahead put in place under names other series keep goes: this run's,
    // and a stopped run's, whether or not this one converts ahead.
    const std::vector<std::string> ignored =
        ahead ? ahead->withdraw(names) : takeBackAheadClaims(NameRecords(tree), names);
    for (const std::string& text : command.quiet ? std::vector<std::string>() : ignored) {
        printError("warning: " + text);
    }

    BatchJob job{.catalogue = source->catalogue,
                 .names = names,
                 .settings = seriesSettingsOf(command),
                 .force = command.force,
                 .verbose = command.verbose,
                 .quiet = command.quiet,
                 .records = NameRecords(tree),
                 .ahead = ahead ? &*ahead : nullptr,
                 .unreadable = &source->unreadableBySeries,
                 .root = root};
    if (source->counts.slices == 0 && !command.quiet) {
        printError("warning: no DICOM slice found in tree: " + utf8Text(root.native()));
    }

    const SeriesCatalogue& catalogue = source->catalogue;
    const std::vector<std::size_t> order = workOrder(catalogue);
    // Several series at once, each copied on its own thread; one alone takes the copy path
    // the process has.
    const std::size_t workers = std::min(usableCores(), std::max<std::size_t>(order.size(), 1));
    if (workers > 1) {
        job.settings.copyPath = CopyPath::Portable;
    }
    BatchConsole console(stderr, !command.quiet && isTerminal(stderr), catalogue.sliceCount());
    std::vector<BatchOutcome> outcomes(order.size());
    runPool(order, workers, [&](std::size_t index) {
        SeriesProgress progress(console, onSlice);
        outcomes[index] = convertBatchSeries(job, index, progress, console);
    });
    console.finish();

    const std::vector<std::string> lines = manifestLines(outcomes);
    bool isManifestWritten = true;
    try {
        writeManifest(*tree, batchManifestName(command.shard), lines);
        if (command.preview) {
            const std::string name = previewPageName(command.shard);
            writeManifest(*tree, name, {previewPageText(outcomes)});
        }
    } catch (const OutputWriteError& failure) {
        printError("cannot write output file: " + pathMessageText(failure.file()) + " (" +
                   failure.reason() + ")");
        isManifestWritten = false;
    }
    for (const std::string& line : failureLines(outcomes)) {
        std::cerr << escapeControls(line) << "\n";
    }
    std::cerr.flush();
    const BatchTally tally = tallyOf(outcomes);
    if (!command.quiet) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The line names the folders and files the walk could not read.
        std::cout << "tree: "
                  << escapeControls(treeSummary(source->counts, source->allSeries.size(),
                                                source->unreadable, command.verbose))
                  << "\n"
                  << batchSummary(tally, outcomes.size(), catalogue.sliceCount(), command.shard,
                                  seconds)
                  << "\n"
                  << std::flush;
    }
    if (tally.failed != 0 || !isManifestWritten) {
        return kExitFailure;
    }
    return tally.refused != 0 || isAnythingUnreadable(source->counts) ? kExitLeftOut : kExitSuccess;
}

int runIndex(const ConvertCommand& command) {
    const fs::path root(command.root);
    if (const auto problem = rootProblem(root)) {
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
