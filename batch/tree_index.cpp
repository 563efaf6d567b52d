/*
 * Indexes a tree in a single walk, passing each slice record to the writer as it is met instead of
 * collecting them. Write failures and lack of memory become the text in `stopped`; other
 * exceptions reach the caller.
 */
#include "batch/tree_index.h"

#include <new>
#include <unordered_set>

#include "batch/batch_source.h"
#include "job/failure_text.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/utf8_text.h"
#include "series/frame_slices.h"
#include "series/index_file.h"

namespace pelorin {

TreeIndexResult writeTreeIndex(const std::filesystem::path& root,
                               const std::filesystem::path& file) {
    TreeIndexResult result;
    // Checked before the writer is made, so a wrong root never gets as far as the index file.
    if (auto problem = treeRootProblem(root)) {
        result.stopped = std::move(problem);
        return result;
    }
    try {
        IndexWriter writer(file, indexRootOf(root));
        std::unordered_set<std::string> keys;
        result.counts = scanTree(
            root,
            [&](const SliceHeader& header, const NativeText& relative, std::int64_t modified) {
                const SeriesFacts facts = seriesFactsOf(header);
                // One file can give several records, which share its facts; the set counts each
                // series once, however many slices it has.
                for (const SliceRecord& record : sliceRecordsOf(header, relative, modified)) {
                    keys.insert(seriesKeyOf(facts, record));
                    writer.add(record, facts);
                }
            },
            {}, 0,
            [&](const std::filesystem::path& relative, bool isFolder) {
                (isFolder ? result.unreadable.folders : result.unreadable.files)
                    .push_back(relative);
                writer.addUnreadable(isFolder, relative);
            });
        // Not even the root could be listed. Returning before finish() leaves no index, rather
        // than one that shows an empty tree.
        if (result.counts.folders == 0) {
            result.stopped = listingFailureText(ListingFailure::kCannotList, root.native(), {});
            return result;
        }
        // The totals are known only after the walk, so they follow the records.
        for (const IndexCount& count : indexCountsOf(result.counts)) {
            writer.addCount(count.name, count.value);
        }
        writer.finish();
        // Set last, so a stopped run reports 0 series, though `unreadable` may already have
        // entries.
        result.series = keys.size();
    } catch (const OutputWriteError& failure) {
        result.stopped = "cannot write index file: " + pathMessageText(failure.file()) + " (" +
                         failure.reason() + ")";
    } catch (const std::bad_alloc&) {
        result.stopped = "not enough memory for the index of the tree: " + utf8Text(root.native());
    }
    return result;
}

}  // namespace pelorin
