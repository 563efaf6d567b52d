#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace pelorin {

// Threads that each run one body to its end: worker i runs work(i). As many as asked are
// started, or as many as the system lets start: a thread that cannot start ends the starting,
// and the workers already running do the work of those missing. Every parallel step of the
// converter runs on one of these.
class WorkerPool {
  public:
    using Work = std::function<void(std::size_t worker)>;

    WorkerPool() = default;
    WorkerPool(std::size_t wanted, Work work) { start(wanted, std::move(work)); }
    // Waits for every worker to return.
    ~WorkerPool() { join(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts up to `wanted` workers, on a pool with none running.
    void start(std::size_t wanted, Work work);

    // How many workers started.
    std::size_t size() const { return threads_.size(); }
    bool empty() const { return threads_.empty(); }

    // Waits for every worker to return; the pool is empty after.
    void join();

  private:
    Work work_;
    std::vector<std::jthread> threads_;
};

// Runs work(i) for i in [0, count) at once, the calling thread being worker 0, and returns once
// every one has returned. Where fewer threads start, the workers that run are fewer: `work`
// shares what there is to do among those that come.
void runOnWorkers(std::size_t count, const WorkerPool::Work& work);

}  // namespace pelorin
