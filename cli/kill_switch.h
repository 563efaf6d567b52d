#pragma once

#include <atomic>
#include <cstdint>

namespace pelorin::cli {

// For the tests of a batch stopped part way: with PELORIN_TEST_KILL_AFTER_SLICES=N in the
// environment, the process ends at once, as a kill ends it (status 137, nothing flushed, removed
// or renamed), when the writers tell the Nth slice of the batch, in the middle of a series'
// files. Without it the switch is not armed and nothing happens.
class KillSwitch {
  public:
    KillSwitch();

    bool isArmed() const { return limit_ != 0; }
    // From any converting thread.
    void sliceDone();

  private:
    std::uint64_t limit_ = 0;
    std::atomic<std::uint64_t> slices_{0};
};

}  // namespace pelorin::cli
