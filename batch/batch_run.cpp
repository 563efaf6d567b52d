#include "batch/batch_run.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>
#include <optional>
#include <system_error>

#include "batch/ahead_marks.h"
#include "batch/batch_ahead.h"
#include "batch/batch_lock.h"
#include "batch/batch_manifest.h"
#include "batch/batch_source.h"
#include "batch/preview_page.h"
#include "batch/tree_warnings_once.h"
#include "job/failure_text.h"
#include "platform/folder_listing.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/usable_cores.h"
#include "platform/utf8_text.h"
#include "platform/worker_pool.h"
#include "series/uid_hash.h"

namespace pelorin {

namespace {

namespace fs = std::filesystem;

std::string cannotWriteFolder(const fs::path& folder, const std::string& reason) {
    return "cannot write output folder: " + pathMessageText(folder) + " (" + reason + ")";
}

// The output folder opened, and the batch's working folders made in it (no links), or the
// batch stops, `stopped` saying why.
std::shared_ptr<const OutputTree> openOutputFolder(const fs::path& outputFolder,
                                                   std::optional<std::string>& stopped) {
    std::shared_ptr<const OutputTree> tree;
    try {
        tree = std::make_shared<const OutputTree>(outputFolder);
    } catch (const OutputWriteError& failure) {
        // Named as the first working folder that cannot be made in it.
        stopped = cannotWriteFolder(outputFolder / kNamesFolder, failure.reason());
        return nullptr;
    }
    try {
        NameRecords(tree).prepare();
        return tree;
    } catch (const OutputWriteError& failure) {
        stopped = cannotWriteFolder(failure.file(), failure.reason());
        return nullptr;
    }
}

// This run's locks on the output folder, or the batch stops: another run converts the same
// series into it.
std::optional<BatchLocks> lockedFolder(const BatchOptions& options,
                                       std::optional<std::string>& stopped) {
    try {
        std::string busy;
        std::optional<BatchLocks> locks =
            lockOutputFolder(options.outputFolder, options.shard, busy);
        if (!locks) {
            stopped = busy;
        }
        return locks;
    } catch (const OutputWriteError& failure) {
        stopped = cannotWriteFolder(failure.file(), failure.reason());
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

// The run's series, from the index or from a walk that converts series ahead, or the batch
// stops, `stopped` saying why.
std::optional<BatchSource> sourceOf(const BatchOptions& options, AheadConversions* ahead,
                                    std::optional<std::string>& stopped) {
    const fs::path& root = options.root;
    const SeriesShare share = shareOf(options.shard);
    try {
        if (options.indexFile) {
            return readBatchSource(root, *options.indexFile, share);
        }
        BatchSource source = walkBatchSource(root, share, ahead);
        if (ahead != nullptr) {
            ahead->walkDone();
        }
        if (source.counts.folders == 0) {
            stopped = listingFailureText(ListingFailure::kCannotList, root.native(), {});
            return std::nullopt;
        }
        return source;
    } catch (const IndexFileError& failure) {
        stopped = failure.what();
    } catch (const std::bad_alloc&) {
        stopped = "not enough memory for the slices of the tree: " + utf8Text(root.native());
    }
    return std::nullopt;
}

// Every series of the job, several at once, the largest first.
std::vector<BatchOutcome> convertEverySeries(BatchJob& job, BatchListener& listener) {
    const std::vector<std::size_t> order = workOrder(job.catalogue);
    // Several series at once, each copied on its own thread; one alone takes the copy path
    // the process has.
    const std::size_t workers = std::min(usableCores(), std::max<std::size_t>(order.size(), 1));
    if (workers > 1) {
        job.settings.copyPath = CopyPath::Portable;
    }
    listener.started(job.catalogue.sliceCount());
    std::vector<std::vector<BatchOutcome>> outcomes(order.size());
    std::atomic<std::size_t> next{0};
    runOnWorkers(workers, [&](std::size_t) {
        for (std::size_t k = next++; k < order.size(); k = next++) {
            outcomes[order[k]] = convertBatchSeries(job, order[k]);
        }
    });
    std::vector<BatchOutcome> all;
    for (std::vector<BatchOutcome>& ofSeries : outcomes) {
        std::move(ofSeries.begin(), ofSeries.end(), std::back_inserter(all));
    }
    return all;
}

// Writes the manifest of the outcomes; why it could not be written, where it could not.
std::optional<std::string> manifestFailure(const OutputTree& tree,
                                           const std::optional<Shard>& shard,
                                           const std::vector<BatchOutcome>& outcomes,
                                           bool hasPreviews) {
    try {
        writeManifest(tree, batchManifestName(shard), manifestLines(outcomes));
        if (hasPreviews) {
            writeManifest(tree, previewPageName(shard), {previewPageText(outcomes)});
        }
        return std::nullopt;
    } catch (const OutputWriteError& failure) {
        return outputFileFailureText(failure.file(), failure.reason());
    }
}

}  // namespace

bool BatchResult::isAnythingUnreadable() const {
    return counts.walkSkips[static_cast<std::size_t>(TreeSkip::kUnreadableFolder)] != 0 ||
           counts.notSlices[static_cast<std::size_t>(ReadFailureKind::kCannotOpen)] != 0;
}

BatchResult runBatch(const BatchOptions& options) {
    BatchListener silent;
    TreeWarningsOnce listener(options.listener != nullptr ? *options.listener : silent);
    BatchResult result;
    const fs::path& root = options.root;
    if (auto problem = treeRootProblem(root)) {
        result.stopped = std::move(problem);
        return result;
    }
    std::string patternError;
    const auto pattern = NamePattern::parse(options.namePattern, patternError);
    // A walk finds the batch's working folders made, so that one over an output folder inside the
    // tree meets them whether or not series are converted while it goes on. The working folders
    // are made and the run's locks held before anything in them is touched; from an index, once
    // it has been read.
    std::shared_ptr<const OutputTree> tree;
    std::optional<BatchLocks> locks;
    const auto prepareAndLock = [&] {
        tree = openOutputFolder(options.outputFolder, result.stopped);
        if (tree) {
            locks = lockedFolder(options, result.stopped);
        }
        return locks.has_value();
    };
    if (!options.indexFile && !prepareAndLock()) {
        return result;
    }
    // A walk converts series ahead, from the files it read whole, but for a shard of the tree,
    // whose walk reads every file of the others too.
    std::optional<AheadConversions> ahead;
    if (!options.indexFile && !(options.shard && options.shard->count > 1)) {
        ahead.emplace(AheadSettings{.settings = options.settings,
                                    .pattern = &*pattern,
                                    .root = root,
                                    .tree = tree,
                                    .force = options.force,
                                    .listener = &listener,
                                    .budget = options.keptBytes});
    }
    if (ahead) {
        ahead->makeAheadFolder();
    }
    std::optional<BatchSource> source =
        sourceOf(options, ahead ? &*ahead : nullptr, result.stopped);
    if (!source) {
        return result;
    }
    if (options.indexFile && !prepareAndLock()) {
        return result;
    }
    auto names = nameTreeSeries(source->allSeries, *pattern);
    // A series of several orientations is converted as one series an orientation.
    OrientationSplits splits = orientationSplitsOf(source->catalogue, options.settings);
    nameOrientationParts(names, splits, source->catalogue);
    // What conversions made ahead moved into place under names other series keep goes: this run's,
    // and a stopped run's, whether or not this one converts ahead.
    const std::vector<std::string> ignored =
        ahead ? ahead->undoClaimsOfOthers(names)
              : undoAheadClaimsOfOthers(NameRecords(tree), names);
    for (const std::string& text : ignored) {
        listener.treeWarning(text);
    }

    BatchJob job{.catalogue = source->catalogue,
                 .names = names,
                 .settings = options.settings,
                 .force = options.force,
                 .listener = listener,
                 .records = NameRecords(tree),
                 .ahead = ahead ? &*ahead : nullptr,
                 .unreadable = &source->unreadableBySeries,
                 .root = root,
                 .splits = &splits};
    if (source->counts.slices == 0) {
        listener.treeWarning("no DICOM slice found in tree: " + utf8Text(root.native()));
    }

    result.outcomes = convertEverySeries(job, listener);
    result.manifestFailure =
        manifestFailure(*tree, options.shard, result.outcomes, options.settings.preview);
    result.counts = source->counts;
    result.treeSeries = source->allSeries.size();
    result.slices = source->catalogue.sliceCount();
    result.unreadable = std::move(source->unreadable);
    return result;
}

}  // namespace pelorin
