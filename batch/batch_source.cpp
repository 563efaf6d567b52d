/*
 * Gathers the catalogue of a run's slices together with a tally of every series in the tree,
 * either by parsing the files of a folder tree or by reading an index made of it. Both ways fill
 * the same BatchSource: the catalogue gets the series that the share takes, while allSeries keeps
 * the others too. Both end in attributeUnreadable, which has to come last because it looks up
 * folders in the finished catalogue. The origin is set on the catalogue before the first slice is
 * added, and it differs between the two, since an index only claims what a walk has seen.
 */
#include "batch/batch_source.h"

#include <memory>
#include <system_error>
#include <unordered_map>

#include "job/failure_text.h"
#include "platform/folder_listing.h"
#include "platform/path_bytes.h"
#include "platform/utf8_text.h"
#include "series/frame_slices.h"

namespace pelorin {

namespace {

// Identities decide when both folders have one, so two spellings of one folder match. If either
// lacks one, the normalised absolute paths are compared as text instead, and a different spelling
// then counts as a different folder.
bool isSameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto identityA = folderIdentity(a);
    const auto identityB = folderIdentity(b);
    if (identityA && identityB) {
        return *identityA == *identityB;
    }
    return indexRootOf(a) == indexRootOf(b);
}

// Each file that cannot be read, to the series of the run whose slices lie in its folder.
void attributeUnreadable(BatchSource& source) {
    if (source.unreadable.files.empty()) {
        return;
    }
    // The pointers lead to keys inside the catalogue, so nothing may be added to it while this map
    // is in use. A folder that holds slices of several series has one entry for each of them.
    std::unordered_map<NativeText, std::vector<const std::string*>> seriesIn;
    for (const CataloguedSeries& series : source.catalogue.series()) {
        for (const std::filesystem::path& folder : series.folders) {
            seriesIn[folder.native()].push_back(&series.key);
        }
    }
    for (const std::filesystem::path& file : source.unreadable.files) {
        // Folders are matched by their exact native text. A file whose folder holds no slice of
        // this run is charged to no series and stays in source.unreadable alone.
        const auto found = seriesIn.find(file.parent_path().native());
        if (found != seriesIn.end()) {
            for (const std::string* key : found->second) {
                source.unreadableBySeries[*key].push_back(file);
            }
        }
    }
}

}  // namespace

std::optional<std::string> treeRootProblem(const std::filesystem::path& root) {
    if (folderIdentity(root)) {
        return std::nullopt;
    }
    // With an error_code the call reports failure in the status type instead of throwing: a
    // missing path gives not_found, and a path that cannot be examined gives none.
    std::error_code error;
    const auto status = std::filesystem::status(root, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return listingFailureText(ListingFailure::kMissing, root.native(), {});
    }
    if (status.type() != std::filesystem::file_type::none &&
        status.type() != std::filesystem::file_type::directory) {
        return listingFailureText(ListingFailure::kNotAFolder, root.native(), {});
    }
    // Two cases are left: a status that could not be had, worded with the system's message, and a
    // directory that has no identity although its status was read, which has no message to give.
    return listingFailureText(ListingFailure::kCannotList, root.native(),
                              error ? error.message() : std::string());
}

std::filesystem::path indexRootOf(const std::filesystem::path& root) {
    // A failure here yields an empty path, and the root is then only normalised, so the result can
    // still be relative.
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(root, ignored).lexically_normal();
    if (absolute.empty()) {
        absolute = root.lexically_normal();
    }
    // "/data/tree/" is "/data/tree" with an empty last name.
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        // The parent of "/data/tree/" is "/data/tree". A bare "/" has no relative part, so it does
        // not come here.
        absolute = absolute.parent_path();
    }
    return absolute;
}

BatchSource walkBatchSource(const std::filesystem::path& root, const SeriesShare& share,
                            WalkVisitor* visitor) {
    BatchSource source(root);
    // A series read again after the walk is read as the walk found it; its files are opened as
    // the walk opened them.
    source.catalogue.setOrigin(
        std::make_shared<const SliceOrigin>(SliceOrigin{SliceClaim::kWalk, nullptr}));
    // From a series' key to its index in allSeries, for slices whose series is not that of the
    // slice before.
    std::unordered_map<std::string, std::size_t> places;
    std::size_t last = 0;  // the series of the slice before
    source.counts = scanTree(
        root,
        [&](const SliceHeader& header, const NativeText& relative, std::int64_t modified) {
            // A file of several images is a slice per image.
            for (SliceRecord& record : sliceRecordsOf(header, relative, modified)) {
                // Most slices belong to the series of the slice before them.
                if (last >= source.allSeries.size() ||
                    !hasUidKey(header.seriesInstanceUid, source.allSeries[last].key)) {
                    std::string key =
                        seriesKeyOf(std::string_view(header.seriesInstanceUid), record);
                    // The place offered is the index that push_back is about to fill: with two
                    // series known, a third new key gets 2. For a known key nothing is inserted
                    // and the old place is returned.
                    const auto [found, isNew] = places.try_emplace(key, source.allSeries.size());
                    if (isNew) {
                        // The series' facts are its first slice's.
                        source.allSeries.push_back({key, seriesFactsOf(header), 0});
                    }
                    last = found->second;
                }
                // Taken only after the push_back above, which may move the elements of allSeries
                // and would leave an earlier reference dangling.
                IndexedSeries& series = source.allSeries[last];
                // Counted before the share is asked, so the slice counts in allSeries cover the
                // whole tree, also for series that another run converts.
                ++series.slices;
                // An empty share function takes every series.
                if (!share || share(series.key)) {
                    const std::size_t index = source.catalogue.add(std::move(record), series.facts,
                                                                   header.transferSyntaxUid);
                    if (visitor != nullptr) {
                        visitor->sliceAdded(source.catalogue, index, header);
                    }
                }
            }
        },
        visitor != nullptr ? visitor->fileMemory() : FileBytesSource(),
        visitor != nullptr ? visitor->parseThreads() : 0,
        [&](const std::filesystem::path& relative, bool isFolder) {
            (isFolder ? source.unreadable.folders : source.unreadable.files).push_back(relative);
        });
    attributeUnreadable(source);
    return source;
}

BatchSource readBatchSource(const std::filesystem::path& root, const std::filesystem::path& file,
                            const SeriesShare& share) {
    BatchSource source(root);
    // The index is a claim about the tree: each file must still be as it describes it, and lie
    // inside the tree.
    source.catalogue.setOrigin(std::make_shared<const SliceOrigin>(
        SliceOrigin{SliceClaim::kIndex, std::make_shared<const TreeRoot>(root)}));
    // This fills the catalogue before the root can be compared. When the comparison fails, the
    // exception discards the source with everything read into it.
    IndexContents contents = readIndexFile(file, source.catalogue, share);
    if (!isSameFolder(contents.root, root)) {
        throw IndexFileError("the index file " + pathMessageText(file) + " lists the tree " +
                             pathMessageText(contents.root) + ", not " + pathMessageText(root) +
                             ": give the root the index was made of");
    }
    source.allSeries = std::move(contents.series);
    source.counts = treeScanCountsOf(contents.counts);
    source.unreadable.folders = std::move(contents.unreadableFolders);
    source.unreadable.files = std::move(contents.unreadableFiles);
    attributeUnreadable(source);
    return source;
}

}  // namespace pelorin
