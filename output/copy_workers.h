#pragma once

#include <cstddef>
#include <optional>

namespace pelorin {

// While it lives, the parallel copiers made on this thread may run up to `workers` threads
// (within the usable cores and their memory budget) instead of their few: the blocks of a
// compressed series are decoded, which keeps a core busy where a copy waits on the disk.
// Nothing changes where `workers` is empty.
class ThreadCopyWorkers {
  public:
    explicit ThreadCopyWorkers(std::optional<std::size_t> workers);
    ~ThreadCopyWorkers();
    ThreadCopyWorkers(const ThreadCopyWorkers&) = delete;
    ThreadCopyWorkers& operator=(const ThreadCopyWorkers&) = delete;

  private:
    std::optional<std::size_t> before_;
};

// The most threads a parallel copier made on this thread runs: `usual`, unless a
// ThreadCopyWorkers says otherwise.
std::size_t mostCopyWorkers(std::size_t usual);

}  // namespace pelorin
