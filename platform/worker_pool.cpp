/*
 * Starts threads that share one stored body and joins them by destroying them; runOnWorkers adds
 * the calling thread as worker 0.
 */
#include "platform/worker_pool.h"

#include <system_error>
#include <utility>

namespace pelorin {

void WorkerPool::start(std::size_t wanted, Work work) {
    work_ = std::move(work);
    threads_.reserve(wanted);
    try {
        for (std::size_t worker = 0; worker < wanted; ++worker) {
            threads_.emplace_back([this, worker] { work_(worker); });
        }
    } catch (const std::system_error&) {
        // Fewer workers: those that started do the work.
    }
}

void WorkerPool::join() {
    threads_.clear();  // joins them
}

void runOnWorkers(std::size_t count, const WorkerPool::Work& work) {
    // With count 4, three helpers run work(1) to work(3), and their destructor joins them after
    // work(0).
    WorkerPool helpers(count > 1 ? count - 1 : 0, [&](std::size_t worker) { work(worker + 1); });
    work(0);
}

}  // namespace pelorin
