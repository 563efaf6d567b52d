#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "output/progress_sink.h"

namespace pelorin::cli {

// "[########            ]  40/100  40%  812.3 slices/s" for `done` of `total` slices after
// `seconds`.
std::string renderProgress(std::uint32_t done, std::uint32_t total, double seconds);

// The terminal's progress bar, redrawn in place at most ten times a second by whichever thread
// advances it, with lines written above it on standard error. Nothing is drawn where it is not
// shown (--quiet, or standard error is no terminal); the lines are written all the same.
class ProgressBar {
  public:
    ProgressBar(std::FILE* terminal, bool isShown) : terminal_(terminal), isShown_(isShown) {}

    // A bar of `total` slices, none done; `drawNow` draws it at once.
    void restart(std::uint64_t total, bool drawNow);
    // From any thread: `slices` more are done.
    void advance(std::uint64_t slices);
    // Writes `line` on standard error, above the bar.
    void say(const std::string& line);
    // Ends the bar's line, drawn as it ends, so that what follows starts on a line of its own.
    void finish(bool redraw);

  private:
    using Clock = std::chrono::steady_clock;
    void drawLocked(bool force);

    std::FILE* terminal_;
    bool isShown_;
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
    std::mutex drawing_;
    bool isDrawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
};

// The bar as the writers of one conversion advance it.
class BarProgress final : public ProgressSink {
  public:
    explicit BarProgress(ProgressBar& bar) : bar_(bar) {}

    void setProgressRange(std::uint32_t n) override { bar_.restart(n, true); }
    void advanceProgress() override { bar_.advance(1); }
    void resetProgress() override { bar_.finish(false); }

  private:
    ProgressBar& bar_;
};

}  // namespace pelorin::cli
