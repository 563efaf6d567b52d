#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/worker_pool.h"

namespace pelorin {

// Why a slice failed inside a job: the failure to report, and how many bytes of the slice's
// output had been written before it.
struct SliceFailure {
    std::exception_ptr error;
    std::uint64_t keptBytes = 0;
};

// A few threads that work through the slices of one job at a time, each taking a few
// consecutive slices at once, while the thread that runs the job hears of every slice done, in
// series order. Work past a slice that failed is wasted but harmless: the job's owner undoes
// what it left behind. No thread runs ahead of the first slice not yet done by more than the
// window, so what a job has to track, and to undo, stays bounded.
class SlicePool {
  public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // How often the thread that runs a job tells the slices done while the job runs.
    static constexpr std::chrono::milliseconds kTellInterval{2};

    // Runs on as many of `workers` threads as start; throws std::system_error when none can.
    explicit SlicePool(std::size_t workers);
    ~SlicePool();
    SlicePool(const SlicePool&) = delete;
    SlicePool& operator=(const SlicePool&) = delete;

    std::size_t workers() const { return threads_.size(); }

    // Does slices [from, to) on worker `worker` and returns `to`, or else the first of them that
    // failed, with `failure` filled in. Runs on the pool's threads.
    using Work = std::function<std::size_t(std::size_t worker, std::size_t from, std::size_t to,
                                           SliceFailure& failure)>;
    // Told on the calling thread of every slice done, in order, up to the first failure.
    using Done = std::function<void(std::size_t slice)>;

    struct Outcome {
        std::size_t failedAt;  // the job's end when nothing failed
        SliceFailure failure;
        std::size_t claimedEnd;  // every slice before it was handed to a worker
    };

    // Runs slices [first, end) in claims of `claim` slices, no claim beginning `window` slices
    // or more past the first slice not yet done, and returns once no worker is busy.
    Outcome run(std::size_t first, std::size_t end, std::size_t claim, std::size_t window,
                const Work& work, const Done& done);

    // For a worker inside a claim of one slice: waits until every slice before it is done. False
    // when one of them failed, and the slice is then to be left alone.
    bool awaitTurn(std::size_t slice);

  private:
    struct Job {
        std::size_t end;
        std::size_t claim;
        std::size_t window;
        const Work* work;
    };

    void serve(std::size_t worker);
    std::size_t doneUpToLocked() const;
    bool mayClaimLocked() const;
    bool isIdleLocked() const;
    bool isOverLocked() const;

    std::mutex mutex_;
    // Each waiter has its own: the thread that runs the job (woken only when the job is over,
    // and otherwise now and then to tell the progress, since a wake-up per slice costs as much
    // as a small slice's copy), the workers without a claim, and the workers awaiting their turn.
    std::condition_variable jobOver_;
    std::condition_variable claimable_;
    std::condition_variable turnCame_;
    std::size_t turnWaiters_ = 0;
    bool isStopping_ = false;
    const Job* job_ = nullptr;
    std::size_t next_ = 0;
    std::size_t failedAt_ = 0;
    SliceFailure failure_;
    std::vector<std::size_t> busyFrom_;  // the first slice of each worker's claim, or kNone
    WorkerPool threads_;                 // last: gone before what they use
};

}  // namespace pelorin
