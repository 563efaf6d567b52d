#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "output/progress_sink.h"

namespace pelorin::cli {

// The terminal of a batch that converts several series at once: one progress bar over all the
// slices of the run, redrawn in place by whichever thread advances it, and the messages of every
// series on standard error, each on a line of its own above the bar.
class BatchConsole {
  public:
    // No bar where `showsBar` is false (--quiet, or standard error is no terminal).
    BatchConsole(std::FILE* terminal, bool showsBar, std::uint64_t totalSlices);

    void advance(std::uint64_t slices);
    // Writes `line` on standard error, above the bar.
    void say(const std::string& line);
    // Ends the bar's line, so that what follows starts on a line of its own.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;
    void drawLocked(bool force);
    void eraseLocked();

    std::FILE* terminal_;
    bool showsBar_;
    std::uint64_t total_;
    std::atomic<std::uint64_t> done_{0};
    std::mutex drawing_;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
};

// Told of each slice a writer copies, from any converting thread.
using SliceHeard = std::function<void()>;

// One series' progress within the batch's: each slice advances the bar, however the series'
// writers count, and the series makes up at its end for the slices they did not count.
class SeriesProgress final : public ProgressSink {
  public:
    SeriesProgress(BatchConsole& console, const SliceHeard& onSlice)
        : console_(console), onSlice_(onSlice) {}

    void setProgressRange(std::uint32_t) override {}
    void advanceProgress() override;
    void resetProgress() override {}

    // The series is done with its `slices`: the bar advances by those not yet counted.
    void finish(std::uint64_t slices);

  private:
    BatchConsole& console_;
    const SliceHeard& onSlice_;
    std::uint64_t counted_ = 0;
};

}  // namespace pelorin::cli
