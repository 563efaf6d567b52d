#include "batch/batch_ahead.h"

#include <algorithm>
#include <exception>
#include <new>

#include "batch/ahead_marks.h"
#include "batch/batch_names.h"
#include "batch/file_claims.h"
#include "batch/name_pattern.h"
#include "batch/output_folder.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/usable_cores.h"

namespace pelorin {

namespace {

namespace fs = std::filesystem;

// Series are converted ahead once the held files fill an eighth of the budget, so that the
// conversions go on beside the walk from its first series on, and the walk waits for those under
// way once they fill seven eighths: room for the files being parsed, and for the walk to go on
// while they are converted.
constexpr std::uint64_t sendAt(std::uint64_t budget) {
    return budget / 8;
}
constexpr std::uint64_t waitAt(std::uint64_t budget) {
    return budget - budget / 8;
}

// The writers' progress of a series converted during the walk: the batch's listener hears of
// each slice copied, and the batch's progress counts the series once the batch comes to it.
class SlicesCopied final : public ProgressSink {
  public:
    explicit SlicesCopied(BatchListener* listener) : listener_(listener) {}
    void setProgressRange(std::uint32_t) override {}
    void advanceProgress() override {
        if (listener_ != nullptr) {
            listener_->sliceCopied();
        }
    }
    void resetProgress() override {}

  private:
    BatchListener* listener_;
};

}  // namespace

AheadConversions::AheadConversions(AheadSettings settings)
    : settings_(std::move(settings)),
      records_(settings_.tree),
      pool_(settings_.budget, settings_.largestFile),
      fileMemory_([this](std::uint64_t size) { return holdFile(size); }) {
    // Of the cores, a quarter parse (one at least) and the others convert, which is the most of
    // the work: more threads than cores only take turns.
    const std::size_t cores = usableCores();
    parseThreads_ = std::max<std::size_t>(cores / 4, 1);
    conversionThreads_ = std::max<std::size_t>(cores - parseThreads_, 1);
    settings_.settings.copyPath = CopyPath::Portable;
    settingsText_ = settingsText(settings_.settings);
}

AheadConversions::~AheadConversions() {
    {
        const std::lock_guard lock(mutex_);
        isStopping_ = true;
        tasks_.clear();
    }
    changed_.notify_all();
    threads_.join();
    // The conversions not taken, and what a failed one left.
    if (hasAheadFolder_) {
        records_.tree().removeAll(records_.aheadFolder());
    }
}

std::shared_ptr<FileBytes> AheadConversions::holdFile(std::uint64_t size) {
    std::shared_ptr<FileBytes> bytes = pool_.take(size);
    if (bytes || size > settings_.largestFile) {
        return bytes;
    }
    // The memory is full: the conversions under way give theirs back as they end, and the file
    // waits for it rather than being read a second time. Where none is under way, the memory
    // holds only files of series the walk has not left, and the file is read without.
    std::unique_lock lock(mutex_);
    while (!bytes && underWay_ > 0 && !isStopping_) {
        changed_.wait(lock);
        lock.unlock();
        bytes = pool_.take(size);
        lock.lock();
    }
    return bytes;
}

void AheadConversions::sliceAdded(const SeriesCatalogue& catalogue, std::size_t index,
                                  const SliceHeader& header) {
    if (held_.size() <= index) {
        held_.resize(index + 1);
    }
    Held& held = held_[index];
    if (!held.isStarted) {
        // The images of one file share its bytes, which count once.
        const bool isSameFile =
            header.keptFile && !held.files.empty() && held.files.back() == header.keptFile;
        held.files.push_back(header.keptFile);
        held.bytes += header.keptFile && !isSameFile ? header.keptFile->capacity() : 0;
    }
    // A run is the slices of one folder that come one after the other: a series whose last run
    // is over has been left by the walk, as a rule for good.
    const NativeTextView folder = catalogue.series()[index].slices.back().folderText();
    if (run_ == 0 || NativeTextView(runFolder_) != folder) {
        for (const std::size_t left : inRun_) {
            left_.emplace_back(left, run_);
        }
        inRun_.clear();
        ++run_;
        runFolder_.assign(folder);
    }
    if (held.lastRun != run_) {
        held.lastRun = run_;
        inRun_.push_back(index);
    }
    if (pool_.heldBytes() >= sendAt(pool_.budget())) {
        makeRoom(catalogue);
    }
}

void AheadConversions::makeRoom(const SeriesCatalogue& catalogue) {
    std::unique_lock lock(mutex_);
    // The series left longest ago first, until what is not on its way out fits.
    const auto staying = [&] {
        const std::uint64_t held = pool_.heldBytes();
        return held > underWayBytes_ ? held - underWayBytes_ : 0;
    };
    while (!left_.empty() && staying() >= sendAt(pool_.budget())) {
        const auto [index, run] = left_.front();
        left_.pop_front();
        const Held& held = held_[index];
        if (held.lastRun == run && !held.isStarted && held.bytes > 0) {
            lock.unlock();
            startConversion(catalogue, index);
            lock.lock();
        }
    }
    changed_.wait(lock,
                  [&] { return pool_.heldBytes() < waitAt(pool_.budget()) || underWay_ == 0; });
}

void AheadConversions::makeAheadFolder() {
    if (hasAheadFolder_ || isOff_) {
        return;
    }
    // In the working folders the batch made before the walk. What runs stopped on the way left
    // there goes: no other run converts into the folder meanwhile, as this one holds its lock
    // exclusively (batch_lock.h).
    const std::string folder = records_.aheadFolder();
    hasAheadFolder_ = true;
    try {
        records_.tree().makeEmptyFolder(folder);
    } catch (const OutputWriteError&) {
        isOff_ = true;
    }
}

void AheadConversions::startConversion(const SeriesCatalogue& catalogue, std::size_t index) {
    Held& held = held_[index];
    held.isStarted = true;
    Task task{index, catalogue.series()[index], std::move(held.files), held.bytes,
              catalogue.origin()};
    held.files = {};
    held.bytes = 0;
    makeAheadFolder();
    if (isOff_) {
        return;  // the files held go: the batch reads the series' files
    }
    {
        const std::lock_guard lock(mutex_);
        if (threads_.empty()) {
            threads_.start(conversionThreads_,
                           [this](std::size_t thread) { convertQueued(thread); });
            if (threads_.empty()) {
                isOff_ = true;
                return;
            }
        }
        ++underWay_;
        underWayBytes_ += task.bytes;
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void AheadConversions::walkDone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return underWay_ == 0; });
    // No file is held from now on: the memory of the files still held goes as each comes back.
    pool_.stopKeeping();
}

std::vector<std::string> AheadConversions::undoClaimsOfOthers(
    const std::unordered_map<std::string, BatchName>& names) {
    const std::lock_guard lock(mutex_);
    for (auto& [index, made] : made_) {
        if (!made.conversion.placed) {
            continue;
        }
        if (names.at(made.key).isOwn(made.key)) {
            // Kept: its mark goes without being read back.
            records_.removeAheadMark(made.name, made.key);
        } else {
            made.conversion.placed.reset();
        }
    }
    return undoAheadClaimsOfOthers(records_, names);
}

std::optional<AheadConversion> AheadConversions::takeConversion(std::size_t index,
                                                                std::size_t slices) {
    const std::lock_guard lock(mutex_);
    const auto found = made_.find(index);
    if (found == made_.end()) {
        return std::nullopt;
    }
    std::optional<AheadConversion> conversion;
    if (found->second.slices == slices) {
        conversion = std::move(found->second.conversion);
    }
    made_.erase(found);
    return conversion;
}

std::vector<std::shared_ptr<const FileBytes>> AheadConversions::giveUpHeldFiles(std::size_t index) {
    if (index >= held_.size()) {
        return {};
    }
    held_[index].bytes = 0;
    return std::move(held_[index].files);
}

void AheadConversions::convertQueued(std::size_t thread) {
    // A folder of the thread's own, made once, in which it converts one series after the other:
    // no folder is made and removed for each.
    const std::string folder = records_.aheadFolder() + "/" + std::to_string(thread);
    bool hasFolder = true;
    try {
        records_.tree().makeFolders(folder);
    } catch (const OutputWriteError&) {
        hasFolder = false;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return isStopping_ || !tasks_.empty(); });
        if (isStopping_) {
            return;
        }
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        std::optional<Made> made;
        try {
            if (hasFolder) {
                made = convert(task, folder);
            }
        } catch (const std::exception&) {
            // Not made: the batch converts the series in its turn.
        }
        task.files.clear();
        lock.lock();
        if (made) {
            try {
                made_.insert_or_assign(task.index, std::move(*made));
            } catch (const std::bad_alloc&) {
                // Not known as made: the batch converts the series in its turn, over these files.
            }
        }
        --underWay_;
        underWayBytes_ -= task.bytes;
        changed_.notify_all();
    }
}

std::optional<AheadConversions::Made> AheadConversions::convert(Task& task,
                                                                const std::string& folder) const {
    const CataloguedSeries& series = task.series;
    try {
        const std::string name = settings_.pattern->expand(nameFieldsOf(series.facts, series.key));
        const std::string fingerprint = slicesFingerprint(series);
        if (isPassedOver(name, series, fingerprint)) {
            return std::nullopt;
        }
        DicomSeries dicom = dicomSeriesOf(series, settings_.root, task.files, task.origin);
        task.files.clear();
        SlicesCopied progress(settings_.listener);
        SeriesOutcome outcome = runSeriesJob(
            settings_.settings, dicom,
            (records_.tree().pathOf(folder) / namePath(leafOf(name))).native(), progress,
            [](const SeriesFindings& findings) { return !findings.isRefused; });
        if (outcome.isComplete && !outcome.isRefused()) {
            auto placed = placeAndRecord(series, folder, name, fingerprint, outcome);
            if (!placed) {
                // To wait for the batch's turn in a folder of the series' own.
                moveToSeriesFolder(series.key, folder, outcome.written);
            } else {
                // In place and listed in `placed`: the list of the files as written goes now, not
                // when the batch comes to the series, as a series of many files in mode raw holds
                // some tens of kilobytes in it.
                outcome.written = WrittenFiles{};
            }
            return Made{series.key, name, series.slices.size(),
                        AheadConversion{std::move(outcome), std::move(placed)}};
        }
    } catch (const std::exception&) {
        // The batch converts the series, and reports what stands in its way.
    }
    // What the conversion left goes, before the thread's next series.
    for (const std::string& entry : records_.tree().names(folder)) {
        records_.tree().removeAll(folder + "/" + entry);
    }
    return std::nullopt;
}

void AheadConversions::moveToSeriesFolder(const std::string& key, const std::string& from,
                                          WrittenFiles& written) const {
    const OutputTree& tree = records_.tree();
    const std::string folder = records_.aheadFolder(key);
    tree.makeEmptyFolder(folder);
    std::vector<std::string> leaves;
    for (const WrittenFile& file : written) {
        leaves.push_back(pathBytes(file.path.filename()));
    }
    tree.replaceEach(from, folder, leaves);
    for (std::size_t i = 0; i < written.size(); ++i) {
        written.setPath(i, tree.pathOf(folder + "/" + leaves[i]));
    }
}

// As the batch puts a complete conversion in place, only sooner: the name claimed, the files
// moved, then the record listing them. Only under a name that held no conversion before, so that
// taking it back from a series that turns out not to keep the name (undoClaimsOfOthers) takes back
// only what this run put there; otherwise the batch does it in its turn.
std::optional<std::vector<ManifestFile>> AheadConversions::placeAndRecord(
    const CataloguedSeries& series, const std::string& from, const std::string& name,
    const std::string& fingerprint, const SeriesOutcome& outcome) const {
    // Marked first: a run stopped before undoClaimsOfOthers() leaves the next the mark to take it
    // back by.
    records_.markAhead(name, series.key);
    const NameRecord record = records_.claim(name, series.key);
    if (record.key != series.key || record.converted) {
        records_.removeAheadMark(name, series.key);
        return std::nullopt;
    }
    std::vector<ManifestFile> placed = placedFilesOf(outcome.written, name);
    const std::string taken = claimPlacedFiles(records_, placed, {}, series.key);
    if (!taken.empty()) {
        // The batch fails the series in its turn, and says why.
        throw NameRecordError(taken);
    }
    try {
        // What a run stopped on the way left in the name's partial folder.
        records_.tree().removeAll(records_.partialFolder(name));
        putFilesInPlace(records_.tree(), outcome.written, from, name);
    } catch (...) {
        releasePlacedFiles(records_, placed, {}, series.key);
        throw;
    }
    // The record holds the list while it is written, the caller after: one copy at a time.
    NameRecord placedRecord{series.key, name,
                            ConvertedRecord{settingsText_, fingerprint, std::move(placed)}};
    records_.write(placedRecord);
    return std::move(placedRecord.converted->files);
}

bool AheadConversions::isPassedOver(const std::string& name, const CataloguedSeries& series,
                                    const std::string& fingerprint) const {
    if (settings_.force) {
        return false;
    }
    const std::optional<NameRecord> record = records_.read(name);
    if (!record) {
        return false;
    }
    return record->key != series.key ||
           isUpToDate(*record, settingsText_, fingerprint, newestSliceOf(series), records_.tree());
}

}  // namespace pelorin
