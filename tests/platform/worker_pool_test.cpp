#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstddef>
#include <vector>

namespace pelorin {
namespace {

// Every worker runs its body once, all of them at the same time (each waits for the others at a
// barrier, which only threads running side by side pass), the calling thread among them.
TEST(WorkerPool, RunsEveryWorkerOnceAndAllAtOnce) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        std::vector<std::atomic<int>> runs(count);
        std::barrier together(static_cast<std::ptrdiff_t>(count));
        runOnWorkers(count, [&](std::size_t worker) {
            together.arrive_and_wait();
            ++runs.at(worker);
        });
        for (std::size_t worker = 0; worker < count; ++worker) {
            EXPECT_EQ(runs[worker].load(), 1) << "worker " << worker << " of " << count;
        }
    }
}

// A pool's workers have returned once it is joined, and it can start again.
TEST(WorkerPool, JoinWaitsForEveryWorkerAndEmptiesThePool) {
    WorkerPool pool;
    for (int round = 1; round <= 2; ++round) {
        std::atomic<int> done{0};
        pool.start(3, [&](std::size_t) { ++done; });
        EXPECT_EQ(pool.size(), 3u);
        pool.join();
        EXPECT_TRUE(pool.empty());
        EXPECT_EQ(done.load(), 3) << "round " << round;
    }
}

}  // namespace
}  // namespace pelorin
