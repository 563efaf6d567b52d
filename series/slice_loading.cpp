#include "series/slice_loading.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/usable_cores.h"

namespace pelorin {

namespace {

// Opening and reading a few kilobytes is mostly the system's work, which scales with threads up
// to about this many.
constexpr std::size_t kMostThreads = 8;
// Files taken at once by a thread, so that neighbouring results are written by one thread.
constexpr std::size_t kClaim = 8;

struct ParsedFile {
    std::unique_ptr<SliceHeader> slice;  // null when the file is no slice
    ReadFailure failure;                 // why not, then,
    DecodeWarningCounts warnings{};      // and what its walk counted before it failed
};

}  // namespace

void parseSliceFiles(const std::vector<std::filesystem::path>& paths,
                     std::vector<std::unique_ptr<SliceHeader>>& slices,
                     std::vector<SkippedEntry>& skipped) {
    const std::size_t n = paths.size();
    std::vector<ParsedFile> parsed(n);
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::size_t failedAt = n;
    std::exception_ptr failure;

    const auto parseSome = [&] {
        for (;;) {
            const std::size_t from = next.fetch_add(kClaim);
            if (from >= n) {
                return;
            }
            for (std::size_t i = from; i < std::min(n, from + kClaim); ++i) {
                try {
                    auto slice = std::make_unique<SliceHeader>(paths[i]);
                    if (const auto failure = slice->parseDicomFileFailure()) {
                        parsed[i].failure = *failure;
                        parsed[i].warnings = slice->decodeWarnings;
                    } else {
                        parsed[i].slice = std::move(slice);
                    }
                } catch (...) {
                    const std::lock_guard lock(failing);
                    if (i < failedAt) {
                        failedAt = i;
                        failure = std::current_exception();
                    }
                }
            }
        }
    };

    {
        const std::size_t cores = usableCores();
        const std::size_t threadsWanted =
            std::min({cores, kMostThreads, (n + kClaim - 1) / kClaim});
        const std::size_t helpers = threadsWanted > 1 ? threadsWanted - 1 : 0;
        std::vector<std::jthread> threads;
        try {
            for (std::size_t t = 0; t < helpers; ++t) {
                threads.emplace_back(parseSome);
            }
        } catch (const std::system_error&) {
            // Fewer threads: this one parses what the others do not.
        }
        parseSome();
    }

    for (std::size_t i = 0; i < failedAt; ++i) {
        if (parsed[i].slice) {
            slices.push_back(std::move(parsed[i].slice));
        } else {
            skipped.push_back({paths[i], parsed[i].failure, parsed[i].warnings});
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace pelorin
