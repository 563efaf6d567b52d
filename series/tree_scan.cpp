#include "series/tree_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "dicom/dicom_directory.h"
#include "platform/input_file.h"
#include "platform/usable_cores.h"
#include "platform/worker_pool.h"

namespace pelorin {

namespace {

// Threads that parse: opening a file and reading a few kilobytes scales up to about this many.
constexpr std::size_t kMostThreads = 8;
// Files a thread takes at once, so that the walk wakes a thread once for several files.
constexpr std::size_t kClaim = 16;
// Files between the walk and the slices told: enough to keep every thread busy, few enough that
// their headers (and kept bytes) stay small beside a tree's records.
constexpr std::size_t kWindow = 16 * kClaim;
// Of the files the process may hold open, the share that the window holds open at most.
constexpr std::size_t kOpenShare = 4;

// A file on its way from the walk to the slices told, in its place of the window.
struct WaitingFile {
    NativeText path;
    NativeText relative;
    std::size_t nameLength = 0;
    HeldFolder folder;  // until the file is opened
    // Open from its parse until it is told, as far as the share of open files goes: the walk
    // closes it then, which takes a share of the work per file off the threads that parse.
    std::optional<InputFile> input;
    SliceHeader header{std::filesystem::path()};
    std::optional<ReadFailure> failure;
    bool isDirectory = false;
    std::exception_ptr error;
    std::atomic<bool> isParsed{false};
};

// The walk hands the files it reaches to the parsing threads through a window of places, and
// tells the slices parsed in the walk's order: the files of the window before the first not
// yet parsed, whenever it hands on another file.
class TreeScan {
  public:
    TreeScan(const SliceFound& onSlice, const FileBytesSource& keep, std::size_t parseThreads,
             const LeftOutFound& onLeftOut)
        : onSlice_(onSlice),
          keep_(keep),
          onLeftOut_(onLeftOut),
          mostHeldOpen_(std::min(kWindow, openFilesAllowed() / kOpenShare)),
          files_(kWindow) {
        // Room for the files the window holds open and those the threads beside it (the
        // conversions of a batch) write, made before any of them start.
        reserveOpenFiles(mostHeldOpen_ + kWindow);
        const std::size_t threads =
            parseThreads != 0 ? parseThreads : std::min(usableCores(), kMostThreads);
        // Fewer threads, or none: then the walk parses each file itself.
        threads_.start(threads, [this](std::size_t) { serve(); });
    }

    ~TreeScan() {
        {
            const std::lock_guard lock(mutex_);
            isStopping_ = true;
        }
        claimable_.notify_all();
        threads_.join();
    }

    TreeScan(const TreeScan&) = delete;
    TreeScan& operator=(const TreeScan&) = delete;

    TreeScanCounts run(const std::filesystem::path& root) {
        const TreeWalkCounts walked = walkTree(
            root, [&](const TreeFile& file) { hand(file); },
            [&](const std::filesystem::path& path, TreeSkip why) {
                if (why == TreeSkip::kUnreadableFolder && onLeftOut_) {
                    const std::filesystem::path relative = path.lexically_relative(root);
                    onLeftOut_(relative.empty() ? path : relative, true);
                }
            });
        {
            const std::lock_guard lock(mutex_);
            isWalkOver_ = true;
        }
        claimable_.notify_all();
        while (told_ < handed_) {
            tellNext(true);
        }
        counts_.files = walked.files;
        counts_.folders = walked.folders;
        counts_.walkSkips = walked.skipped;
        return counts_;
    }

  private:
    WaitingFile& at(std::size_t number) { return files_[number % kWindow]; }

    void hand(const TreeFile& file) {
        if (handed_ - told_ == kWindow) {
            tellNext(true);
        }
        WaitingFile& waiting = at(handed_);
        waiting.path = file.path;
        waiting.relative = file.relative;
        waiting.nameLength = file.nameLength;
        waiting.folder = file.folder;
        waiting.isParsed.store(false, std::memory_order_relaxed);
        if (threads_.empty()) {
            parse(waiting);
            ++handed_;
        } else {
            bool wakes = false;
            {
                const std::lock_guard lock(mutex_);
                ++handed_;
                wakes = handed_ - claimed_ >= kClaim && idle_ > 0;
            }
            if (wakes) {
                claimable_.notify_one();
            }
        }
        while (told_ < handed_ && at(told_).isParsed.load(std::memory_order_acquire)) {
            tellNext(false);
        }
    }

    // Tells the first file not yet told, once it is parsed (waiting for it if need be).
    void tellNext(bool waits) {
        WaitingFile& file = at(told_);
        if (waits && !file.isParsed.load(std::memory_order_acquire)) {
            std::unique_lock lock(mutex_);
            isWalkWaiting_ = true;
            claimable_.notify_all();
            parsed_.wait(lock, [&] { return file.isParsed.load(std::memory_order_acquire); });
            isWalkWaiting_ = false;
        }
        ++told_;
        if (file.error) {
            std::rethrow_exception(std::exchange(file.error, nullptr));
        }
        if (file.isDirectory) {
            ++counts_.dicomDirectories;
        } else if (file.failure) {
            ++counts_.notSlices[static_cast<std::size_t>(file.failure->kind)];
            if (file.failure->kind == ReadFailureKind::kCannotOpen && onLeftOut_) {
                onLeftOut_(std::filesystem::path(file.relative), false);
            }
        } else {
            ++counts_.slices;
            onSlice_(file.header, file.relative, file.header.modifiedNanoseconds);
        }
        // What the header holds (its kept bytes among it) goes now, not when the place is next
        // taken; so does the open file.
        file.header = SliceHeader(std::filesystem::path());
        if (file.input) {
            file.input.reset();
            heldOpen_.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    void parse(WaitingFile& file) {
        try {
            file.input.emplace(file.folder.get(), file.path, file.nameLength,
                               KnownEntry::kRegularFile);
            file.folder.reset();
            file.failure = file.header.parseDicomFileFailure(*file.input, keep_);
            const NativeText& path = file.path;
            file.isDirectory = isDicomDirectory(
                file.header, NativeTextView(path).substr(path.size() - file.nameLength));
        } catch (...) {
            file.error = std::current_exception();
        }
        if (file.error || !mayHoldOpen()) {
            file.input.reset();
        }
        file.isParsed.store(true, std::memory_order_release);
    }

    // True when one more file of the window may stay open until it is told.
    bool mayHoldOpen() {
        if (heldOpen_.fetch_add(1, std::memory_order_relaxed) < mostHeldOpen_) {
            return true;
        }
        heldOpen_.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }

    // A parsing thread: takes a few files at a time, as soon as as many are waiting (or fewer,
    // once the walk waits for them or is over).
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            claimable_.wait(lock, [&] {
                const std::size_t waiting = handed_ - claimed_;
                return isStopping_ ||
                       (waiting > 0 && (waiting >= kClaim || isWalkWaiting_ || isWalkOver_));
            });
            --idle_;
            if (isStopping_) {
                return;
            }
            const std::size_t from = claimed_;
            const std::size_t to = std::min(handed_, from + kClaim);
            claimed_ = to;
            lock.unlock();
            for (std::size_t number = from; number < to; ++number) {
                parse(at(number));
            }
            lock.lock();
            if (isWalkWaiting_) {
                parsed_.notify_one();
            }
        }
    }

    const SliceFound& onSlice_;
    const FileBytesSource& keep_;
    const LeftOutFound& onLeftOut_;
    const std::size_t mostHeldOpen_;
    std::atomic<std::size_t> heldOpen_{0};  // files of the window open
    TreeScanCounts counts_;
    std::vector<WaitingFile> files_;  // the window: file number n at n % kWindow
    std::size_t told_ = 0;            // files told, and handed on; only the walk changes them
    std::size_t handed_ = 0;          // (handed_ under the lock, as the threads read it)

    std::mutex mutex_;
    std::condition_variable claimable_;
    std::condition_variable parsed_;
    std::size_t claimed_ = 0;
    std::size_t idle_ = 0;
    bool isWalkWaiting_ = false;
    bool isWalkOver_ = false;
    bool isStopping_ = false;
    WorkerPool threads_;  // last: gone before what they use
};

// The name of each count in an index, and where it is kept.
struct CountName {
    std::string_view name;
    std::uint64_t& (*of)(TreeScanCounts& counts);
};

template <TreeSkip why>
std::uint64_t& walkSkip(TreeScanCounts& c) {
    return c.walkSkips[static_cast<std::size_t>(why)];
}

template <ReadFailureKind kind>
std::uint64_t& notSlice(TreeScanCounts& c) {
    return c.notSlices[static_cast<std::size_t>(kind)];
}

constexpr std::array<CountName, 4 + kTreeSkipKinds + kReadFailureKinds> kCountNames = {{
    {"files", [](TreeScanCounts& c) -> std::uint64_t& { return c.files; }},
    {"folders", [](TreeScanCounts& c) -> std::uint64_t& { return c.folders; }},
    {"slices", [](TreeScanCounts& c) -> std::uint64_t& { return c.slices; }},
    {"dicomdir", [](TreeScanCounts& c) -> std::uint64_t& { return c.dicomDirectories; }},
    {"hidden", walkSkip<TreeSkip::kHidden>},
    {"repeated-folder", walkSkip<TreeSkip::kRepeatedFolder>},
    {"not-regular", walkSkip<TreeSkip::kNotRegular>},
    {"unreadable-folder", walkSkip<TreeSkip::kUnreadableFolder>},
    {"not-a-regular-file", notSlice<ReadFailureKind::kNotRegularFile>},
    {"cannot-open", notSlice<ReadFailureKind::kCannotOpen>},
    {"not-dicom", notSlice<ReadFailureKind::kNotDicom>},
    {"no-pixel-data", notSlice<ReadFailureKind::kNoPixelData>},
    {"truncated", notSlice<ReadFailureKind::kTruncated>},
    {"length-past-end", notSlice<ReadFailureKind::kLengthPastEnd>},
    {"sequence-delimiter", notSlice<ReadFailureKind::kSequenceDelimiter>},
    {"item-delimiter", notSlice<ReadFailureKind::kItemDelimiter>},
    {"too-deep", notSlice<ReadFailureKind::kTooDeep>},
    {"broken-structure", notSlice<ReadFailureKind::kTagReadError>},
    {"big-endian", notSlice<ReadFailureKind::kBigEndian>},
    {"deflated", notSlice<ReadFailureKind::kDeflated>},
}};

}  // namespace

TreeScanCounts scanTree(const std::filesystem::path& root, const SliceFound& onSlice,
                        const FileBytesSource& keep, std::size_t parseThreads,
                        const LeftOutFound& onLeftOut) {
    return TreeScan(onSlice, keep, parseThreads, onLeftOut).run(root);
}

std::vector<IndexCount> indexCountsOf(const TreeScanCounts& counts) {
    TreeScanCounts copy = counts;
    std::vector<IndexCount> named;
    for (const CountName& count : kCountNames) {
        named.push_back({std::string(count.name), count.of(copy)});
    }
    return named;
}

TreeScanCounts treeScanCountsOf(const std::vector<IndexCount>& counts) {
    TreeScanCounts read;
    for (const IndexCount& count : counts) {
        for (const CountName& known : kCountNames) {
            if (known.name == count.name) {
                known.of(read) = count.value;
            }
        }
    }
    return read;
}

}  // namespace pelorin
