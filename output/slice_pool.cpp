/*
 * Runs one job at a time: run() publishes it, the workers claim consecutive slices from next_, and
 * run() meanwhile reports the finished ones in order. One mutex guards this shared state and is
 * released while work or a done callback runs. A failure lowers failedAt_, which ends the handing
 * out of claims.
 */
#include "output/slice_pool.h"

#include <algorithm>
#include <system_error>

namespace pelorin {

SlicePool::SlicePool(std::size_t workers) : busyFrom_(workers, kNone) {
    threads_.start(workers, [this](std::size_t worker) { serve(worker); });
    if (workers != 0 && threads_.empty()) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "cannot start the slice copying threads");
    }
}

SlicePool::~SlicePool() {
    {
        // Without the lock, a worker between testing its predicate and falling asleep could miss
        // the notification and never end.
        std::lock_guard lock(mutex_);
        isStopping_ = true;
    }
    claimable_.notify_all();
}

// A claim counts as done only when the whole of it has ended. With next_ at 12 and claims from 4
// and 8 busy this gives 4, then 8 once the first ends.
std::size_t SlicePool::doneUpToLocked() const {
    std::size_t upTo = std::min(next_, failedAt_);
    for (const std::size_t from : busyFrom_) {
        upTo = std::min(upTo, from);
    }
    return upTo;
}

bool SlicePool::mayClaimLocked() const {
    return job_ != nullptr && next_ < std::min(job_->end, failedAt_) &&
           next_ - doneUpToLocked() < job_->window;
}

bool SlicePool::isIdleLocked() const {
    return std::all_of(busyFrom_.begin(), busyFrom_.end(),
                       [](std::size_t from) { return from == kNone; });
}

bool SlicePool::isOverLocked() const {
    return job_ != nullptr && isIdleLocked() && next_ >= std::min(job_->end, failedAt_);
}

void SlicePool::serve(std::size_t worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        claimable_.wait(lock, [this] { return isStopping_ || mayClaimLocked(); });
        if (isStopping_) {
            return;
        }
        const Job& job = *job_;
        const std::size_t from = next_;
        const std::size_t to = std::min({from + job.claim, job.end, failedAt_});
        next_ = to;
        busyFrom_[worker] = from;
        lock.unlock();

        SliceFailure failure;
        std::size_t failedAt = to;
        try {
            failedAt = (*job.work)(worker, from, to, failure);
        } catch (...) {
            // Work reports its failures itself; anything else puts the whole claim in doubt.
            failedAt = from;
            failure = SliceFailure{std::current_exception()};
        }

        lock.lock();
        // Cleared in the same locked stretch that lowers failedAt_, or doneUpToLocked could count
        // the failed slice as done.
        busyFrom_[worker] = kNone;
        if (failedAt < to && failedAt < failedAt_) {
            failedAt_ = failedAt;
            failure_ = std::move(failure);
        }
        if (turnWaiters_ > 0) {
            turnCame_.notify_all();
        }
        if (isOverLocked()) {
            jobOver_.notify_one();
        } else if (mayClaimLocked()) {
            claimable_.notify_one();  // a claim held back by the window may go ahead now
        }
    }
}

bool SlicePool::awaitTurn(std::size_t slice) {
    std::unique_lock lock(mutex_);
    ++turnWaiters_;
    // The waiter's own claim begins at `slice`, so the count can just reach it. Inside a claim
    // from 4, waiting for 6 would hang, as that claim itself holds the count at 4.
    turnCame_.wait(lock, [&] { return failedAt_ < slice || doneUpToLocked() >= slice; });
    --turnWaiters_;
    return failedAt_ > slice;
}

SlicePool::Outcome SlicePool::run(std::size_t first, std::size_t end, std::size_t claim,
                                  std::size_t window, const Work& work, const Done& done) {
    const Job job{end, std::max<std::size_t>(claim, 1), std::max(window, claim), &work};
    std::unique_lock lock(mutex_);
    job_ = &job;
    next_ = first;
    failedAt_ = end;
    failure_ = SliceFailure{};
    claimable_.notify_all();

    std::size_t told = first;
    for (;;) {
        jobOver_.wait_for(lock, kTellInterval, [this] { return isOverLocked(); });
        const std::size_t upTo = doneUpToLocked();
        const bool isLast = isOverLocked();
        lock.unlock();
        try {
            for (; told < upTo; ++told) {
                done(told);
            }
        } catch (...) {
            // The host failed: let the busy workers finish, hand out nothing more.
            lock.lock();
            // This stops new claims. The wait that follows is needed because busy workers still
            // use `job`, which lives on this stack frame.
            failedAt_ = std::min(failedAt_, told);
            jobOver_.wait(lock, [this] { return isOverLocked(); });
            job_ = nullptr;
            throw;
        }
        lock.lock();
        if (isLast) {
            break;
        }
    }
    job_ = nullptr;
    // next_ can lie past failedAt_: with a failure at 5 and next_ at 12, slices 6 to 11 were
    // handed out too.
    return {failedAt_, std::move(failure_), next_};
}

}  // namespace pelorin
