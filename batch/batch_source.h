#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/unreadable_entries.h"
#include "series/index_file.h"
#include "series/series_catalogue.h"
#include "series/tree_scan.h"

namespace pelorin {

// What a batch knows of its tree before it converts: the slices of its own series as compact
// records, and every series of the tree by its key and facts, so that it names its own among
// all of them as any other run over the tree would.
struct BatchSource {
    explicit BatchSource(std::filesystem::path root) : catalogue(std::move(root)) {}

    SeriesCatalogue catalogue;             // this run's series
    std::vector<IndexedSeries> allSeries;  // every series of the tree, in the order first met
    TreeScanCounts counts;
    // What the walk could not read (from an index, as the index names it), and of the files
    // among it, those in the folders of each series of this run, by its key.
    UnreadableEntries unreadable;
    std::unordered_map<std::string, std::vector<std::filesystem::path>> unreadableBySeries;
};

// Which series a run converts, by key.
using SeriesShare = std::function<bool(const std::string& key)>;

// What the walk hands each slice of the run to, as it comes, and where it reads whole files.
class WalkVisitor {
  public:
    virtual ~WalkVisitor() = default;
    // The memory in which the walk keeps whole files, and how many threads parse.
    virtual const FileBytesSource& fileMemory() const = 0;
    virtual std::size_t parseThreads() const = 0;
    // On the walk's thread: series `index` of `catalogue` got its last slice, whose parsed header
    // this is.
    virtual void sliceAdded(const SeriesCatalogue& catalogue, std::size_t index,
                            const SliceHeader& header) = 0;
};

// Walks `root` and parses every file (scanTree), keeping the records of the series `share`
// takes; with a `visitor`, each file is read whole where it has the memory for it, and the
// visitor gets each slice kept. A file that cannot be read belongs to every series of the run
// with slices in its folder. Throws what the scan throws.
BatchSource walkBatchSource(const std::filesystem::path& root, const SeriesShare& share,
                            WalkVisitor* visitor = nullptr);

// Reads the series `share` takes from the index `file` of the tree at `root`: no slice file is
// parsed; what the walk could not read is attributed as a walk attributes it. Throws IndexFileError
// for a file that is no whole index, and for an index made of another tree than `root` (told apart
// by the folders' identities, so that another spelling of the same folder is the same tree).
BatchSource readBatchSource(const std::filesystem::path& root, const std::filesystem::path& file,
                            const SeriesShare& share);

// Why `root` cannot be walked, where it cannot, as the single-folder command words a folder:
// "no such folder: ROOT", "not a folder: ROOT", "cannot list folder: ROOT (REASON)".
std::optional<std::string> treeRootProblem(const std::filesystem::path& root);

// The root as an index names it: absolute, without "." and "..", without a trailing separator.
std::filesystem::path indexRootOf(const std::filesystem::path& root);

}  // namespace pelorin
