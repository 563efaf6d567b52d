#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/batch_listener.h"
#include "batch/batch_names.h"
#include "batch/batch_source.h"
#include "batch/name_pattern.h"
#include "batch/name_record.h"
#include "job/series_job.h"
#include "platform/worker_pool.h"
#include "series/file_bytes_pool.h"
#include "series/series_catalogue.h"

namespace pelorin {

// How a batch converts its series ahead, and where.
struct AheadSettings {
    SeriesSettings settings;  // the batch's, copied one series to a thread
    const NamePattern* pattern = nullptr;
    std::filesystem::path root;
    std::shared_ptr<const OutputTree> tree;  // of the output folder
    bool force = false;
    BatchListener* listener = nullptr;  // hears of every slice the writers copy
    // The memory for whole slice files, and the largest file held.
    std::uint64_t budget = std::uint64_t{12} << 20;
    std::uint64_t largestFile = std::uint64_t{256} << 10;
};

// A series' conversion made during the walk, as the batch takes it over: its files moved into
// place and listed in its name's record already, or still in its ahead folder.
struct AheadConversion {
    SeriesOutcome outcome;
    std::optional<std::vector<ManifestFile>> placed;  // as the manifest lists them
};

// The series of a batch converted while its walk goes on, from the slice files as the walk read
// them whole with their headers, so that each of those files is read once. The walk holds a
// series' files in memory (within the budget) until other folders have come after its last
// slice and the memory is wanted: then the series is converted, on threads of its own, in the
// ahead folder (NameRecords::aheadFolder), its name made from its own fields. Where that name
// held no conversion before, it is claimed (marked first, NameRecords::markAhead), and the files
// are moved into place and recorded then; otherwise they wait in a folder of the series' own.
// Nothing is reported. Once the walk is over and every series' name and owner are known, what
// was moved into place under a name that another series keeps is undone (undoClaimsOfOthers),
// and the batch takes over a series' conversion instead of converting it, where the series holds
// exactly the slices it was converted with (none came after, in a later folder) and the
// conversion completed; every other series, and every series whose files are still held at the
// walk's end (from those bytes), the batch converts as it would have.
//
// A series whose name holds a record of its conversion that looks up to date, or a record of
// another series, is passed over (unless --force): the batch will most likely skip it or fail it.
class AheadConversions final : public WalkVisitor {
  public:
    explicit AheadConversions(AheadSettings settings);
    // Waits for the conversions under way, and removes the files of those not taken.
    ~AheadConversions();
    AheadConversions(const AheadConversions&) = delete;
    AheadConversions& operator=(const AheadConversions&) = delete;

    // Makes the folder the conversions are written in, emptied of what a stopped run left there;
    // done before the first is started where not before.
    void makeAheadFolder();

    const FileBytesSource& fileMemory() const override { return fileMemory_; }
    std::size_t parseThreads() const override { return parseThreads_; }
    // Where the held files fill the budget, converts series whose folders the walk has left, and
    // waits for those under way.
    void sliceAdded(const SeriesCatalogue& catalogue, std::size_t index,
                    const SliceHeader& header) override;

    // The walk is over: waits for the conversions under way to end; the memory of the files
    // still held goes as each comes back.
    void walkDone();

    // Once the names are known: undoes what was moved into place during the walk under a name
    // that another series keeps, the record first, in this run or in one stopped on the way
    // (undoAheadClaimsOfOthers), and returns the warnings about what it ignored.
    std::vector<std::string> undoClaimsOfOthers(
        const std::unordered_map<std::string, BatchName>& names);

    // The conversion of series `index` made ahead, once: where it converted `slices` slices and
    // completed. From any thread, once the walk is done and undoClaimsOfOthers() has run.
    std::optional<AheadConversion> takeConversion(std::size_t index, std::size_t slices);
    // The whole files held of series `index`, slice by slice (null where one was not), handed
    // over to the caller. From one thread a series, once the walk is done.
    std::vector<std::shared_ptr<const FileBytes>> giveUpHeldFiles(std::size_t index);

  private:
    struct Held {
        std::vector<std::shared_ptr<const FileBytes>> files;  // slice by slice
        std::uint64_t bytes = 0;
        std::size_t lastRun = kNoRun;  // the run of folders of its last slice
        bool isStarted = false;        // converted ahead (or on the way): nothing more held
    };
    struct Task {
        std::size_t index;
        CataloguedSeries series;
        std::vector<std::shared_ptr<const FileBytes>> files;
        std::uint64_t bytes;
        std::shared_ptr<const SliceOrigin> origin;  // the catalogue's, for the files not held
    };
    struct Made {
        std::string key;
        std::string name;
        std::size_t slices;
        AheadConversion conversion;
    };
    static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

    void makeRoom(const SeriesCatalogue& catalogue);
    void startConversion(const SeriesCatalogue& catalogue, std::size_t index);
    void convertQueued(std::size_t thread);
    std::shared_ptr<FileBytes> holdFile(std::uint64_t size);
    std::optional<Made> convert(Task& task, const std::string& folder) const;
    void moveToSeriesFolder(const std::string& key, const std::string& from,
                            WrittenFiles& written) const;
    std::optional<std::vector<ManifestFile>> placeAndRecord(const CataloguedSeries& series,
                                                            const std::string& from,
                                                            const std::string& name,
                                                            const std::string& fingerprint,
                                                            const SeriesOutcome& outcome) const;
    bool isPassedOver(const std::string& name, const CataloguedSeries& series,
                      const std::string& fingerprint) const;

    AheadSettings settings_;
    std::string settingsText_;  // of settings_.settings, as the records keep it
    std::size_t parseThreads_ = 1;
    std::size_t conversionThreads_ = 1;
    NameRecords records_;
    FileBytesPool pool_;
    FileBytesSource fileMemory_;

    // The walk's own: what is held of each series, and the runs of slices of one folder.
    std::vector<Held> held_;
    std::size_t run_ = 0;
    NativeText runFolder_;
    std::vector<std::size_t> inRun_;                        // the series of the current run
    std::deque<std::pair<std::size_t, std::size_t>> left_;  // (series, run) in the order left
    bool hasAheadFolder_ = false;
    bool isOff_ = false;  // the output folder cannot be written: nothing more is sent

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    std::size_t underWay_ = 0;  // sent and not yet done
    std::uint64_t underWayBytes_ = 0;
    bool isStopping_ = false;
    std::unordered_map<std::size_t, Made> made_;
    WorkerPool threads_;  // last: gone before what they use
};

}  // namespace pelorin
