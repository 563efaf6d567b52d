#include "series/parallel_parse.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/usable_cores.h"
#include "platform/worker_pool.h"

namespace pelorin {

namespace {

// Opening and reading a few kilobytes scales with threads up to about this many.
constexpr std::size_t kMostThreads = 8;
// Indexes taken at once by a thread, so that neighbouring results are written by one thread.
constexpr std::size_t kClaim = 8;

}  // namespace

std::size_t parseInParallel(std::size_t n, const std::function<void(std::size_t i)>& parseOne,
                            std::exception_ptr& failure) {
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::size_t failedAt = n;

    const auto parseSome = [&](std::size_t) {
        for (;;) {
            const std::size_t from = next.fetch_add(kClaim);
            if (from >= n) {
                return;
            }
            for (std::size_t i = from; i < std::min(n, from + kClaim); ++i) {
                try {
                    parseOne(i);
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

    runOnWorkers(std::min({usableCores(), kMostThreads, (n + kClaim - 1) / kClaim}), parseSome);
    return failedAt;
}

}  // namespace pelorin
