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

#include "cli/batch_series.h"
#include "cli/batch_source.h"
#include "cli/conversion_summary.h"
#include "cli/fixed_point.h"
#include "cli/name_list.h"
#include "cli/terminal_test.h"
#include "cli/tree_summary.h"
#include "cli/utf8_text.h"
#include "platform/folder_listing.h"
#include "platform/output_file.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/replace_file.h"
#include "platform/usable_cores.h"
#include "series/uid_hash.h"

namespace pelorin::cli {

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

// For the tests of a batch stopped part way: with PELORIN_TEST_KILL_AFTER_SLICES=N the process
// ends at once, as a kill ends it (status 137, nothing flushed or removed), when the writers
// tell the Nth slice of the batch, in the middle of a series' files. Unset, nothing happens.
class KillSwitch {
  public:
    KillSwitch() {
        const char* text = std::getenv("PELORIN_TEST_KILL_AFTER_SLICES");
        if (text != nullptr) {
            limit_ = std::strtoull(text, nullptr, 10);
        }
    }
    bool isArmed() const { return limit_ != 0; }
    void sliceDone() {
        if (++slices_ >= limit_) {
            std::_Exit(137);
        }
    }

  private:
    std::uint64_t limit_ = 0;
    std::atomic<std::uint64_t> slices_{0};
};

void printError(const std::string& text) {
    std::cerr << kConvertProgram << ": " << text << "\n" << std::flush;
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

// The manifest as a whole: written beside the partial files, then given its name.
void writeManifest(const fs::path& outputFolder, const std::string& name,
                   const std::vector<std::string>& lines) {
    const fs::path file = outputFolder / namePath(name);
    const fs::path draft = outputFolder / kPartialFolder / namePath(name);
    OutputFile out(draft);
    for (const std::string& line : lines) {
        out.write(line.data(), line.size());
    }
    out.close();
    replaceFile(draft, file);
}

struct Tally {
    std::size_t converted = 0;
    std::size_t upToDate = 0;
    std::size_t refused = 0;
    std::size_t failed = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

Tally tallyOf(const std::vector<BatchOutcome>& outcomes) {
    Tally tally;
    for (const BatchOutcome& outcome : outcomes) {
        tally.converted += outcome.entry.status == ManifestStatus::kConverted ? 1 : 0;
        tally.upToDate += outcome.skip == SkipReason::kUpToDate ? 1 : 0;
        tally.refused += outcome.skip == SkipReason::kRefused ? 1 : 0;
        tally.failed += outcome.entry.status == ManifestStatus::kFailed ? 1 : 0;
        tally.files += outcome.filesWritten;
        tally.bytes += outcome.bytesWritten;
    }
    return tally;
}

// "batch: 12 series: 9 converted, 2 skipped (1 up to date, 1 refused), 1 failed; 1200 slices;
// wrote 24 files (2457600 bytes, 2.3 MiB) in 1.234 s"
std::string batchSummary(const Tally& tally, std::size_t series, std::uint64_t slices,
                         const std::optional<Shard>& shard, double seconds) {
    std::string text = "batch: ";
    if (shard) {
        text +=
            "shard " + std::to_string(shard->index) + " of " + std::to_string(shard->count) + ": ";
    }
    text += counted(series, "series", "series") + ": " + std::to_string(tally.converted) +
            " converted, " + std::to_string(tally.upToDate + tally.refused) + " skipped";
    std::vector<std::string> why;
    if (tally.upToDate != 0) {
        why.push_back(std::to_string(tally.upToDate) + " up to date");
    }
    if (tally.refused != 0) {
        why.push_back(std::to_string(tally.refused) + " refused");
    }
    for (std::size_t i = 0; i < why.size(); ++i) {
        text += (i == 0 ? " (" : ", ") + why[i] + (i + 1 == why.size() ? ")" : "");
    }
    text += ", " + std::to_string(tally.failed) + " failed; " + counted(slices, "slice", "slices") +
            "; wrote " + counted(tally.files, "file", "files") + " (" +
            std::to_string(tally.bytes) + " bytes, " + readableSize(tally.bytes) + ") in " +
            fixedPoint(seconds, 3) + " s";
    return text;
}

std::optional<BatchSource> sourceOf(const ConvertCommand& command, const fs::path& root) {
    const SeriesShare share = shareOf(command.shard);
    try {
        if (command.indexFile) {
            return readBatchSource(root, *command.indexFile, share);
        }
        BatchSource source = walkBatchSource(root, share);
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

int runBatch(const ConvertCommand& command) {
    const auto start = Clock::now();
    const fs::path root(command.root);
    const fs::path outputFolder(command.outputFolder);
    if (const auto problem = rootProblem(root)) {
        printError(*problem);
        return kExitFailure;
    }
    std::optional<BatchSource> source = sourceOf(command, root);
    if (!source) {
        return kExitFailure;
    }
    std::string patternError;
    const auto pattern = NamePattern::parse(command.namePattern, patternError);
    const auto names = nameTreeSeries(source->allSeries, *pattern);

    BatchJob job{
        source->catalogue, names,        seriesSettingsOf(command), command.force, command.verbose,
        command.quiet,     outputFolder, NameRecords(outputFolder)};
    try {
        job.records.prepare();
    } catch (const OutputWriteError& failure) {
        printError("cannot write output folder: " + pathMessageText(failure.file()) + " (" +
                   failure.reason() + ")");
        return kExitFailure;
    }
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
    KillSwitch killSwitch;
    const SliceHeard onSlice =
        killSwitch.isArmed() ? SliceHeard([&] { killSwitch.sliceDone(); }) : SliceHeard();
    std::vector<BatchOutcome> outcomes(order.size());
    runPool(order, workers, [&](std::size_t index) {
        SeriesProgress progress(console, onSlice);
        outcomes[index] = convertBatchSeries(job, index, progress, console);
    });
    console.finish();

    std::vector<std::string> lines;
    for (const BatchOutcome& outcome : outcomes) {
        lines.push_back(manifestLine(outcome.entry));
    }
    std::sort(lines.begin(), lines.end());
    const std::string manifestName =
        manifestFileName(command.shard ? std::optional(command.shard->index) : std::nullopt,
                         command.shard ? command.shard->count : 1);
    bool isManifestWritten = true;
    try {
        writeManifest(outputFolder, manifestName, lines);
    } catch (const OutputWriteError& failure) {
        printError("cannot write output file: " + pathMessageText(failure.file()) + " (" +
                   failure.reason() + ")");
        isManifestWritten = false;
    }

    const Tally tally = tallyOf(outcomes);
    std::vector<const BatchOutcome*> failed;
    for (const BatchOutcome& outcome : outcomes) {
        if (outcome.entry.status == ManifestStatus::kFailed) {
            failed.push_back(&outcome);
        }
    }
    std::sort(failed.begin(), failed.end(),
              [](const BatchOutcome* a, const BatchOutcome* b) { return a->name < b->name; });
    for (const BatchOutcome* outcome : failed) {
        printError("failed: " + outcome->name + ": " + outcome->entry.reason);
    }
    if (!command.quiet) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::cout << "tree: " << treeSummary(source->counts, source->allSeries.size()) << "\n"
                  << batchSummary(tally, outcomes.size(), catalogue.sliceCount(), command.shard,
                                  seconds)
                  << "\n"
                  << std::flush;
    }
    return tally.failed == 0 && isManifestWritten ? kExitSuccess : kExitFailure;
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
        const TreeScanCounts counts = scanTree(
            root, [&](const SliceHeader& header, const fs::path& relative, std::int64_t modified) {
                const SeriesFacts facts = seriesFactsOf(header);
                keys.insert(seriesKeyOf(facts, relative.parent_path()));
                writer.add(sliceRecordOf(header, relative, modified), facts);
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
            std::cout << "index: " << treeSummary(counts, keys.size()) << "; written to "
                      << pathMessageText(file) << "\n"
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
