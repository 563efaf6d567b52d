#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "output/progress_sink.h"

namespace pelorin::cli {

// "[########            ]  40/100  40%  812.3 slices/s" for `done` of `total` slices after
// `seconds`.
std::string renderProgress(std::uint32_t done, std::uint32_t total, double seconds);

// A progress bar redrawn in place on a terminal, at most ten times a second.
class TerminalProgress final : public ProgressSink {
  public:
    explicit TerminalProgress(std::FILE* terminal) : terminal_(terminal) {}

    void setProgressRange(std::uint32_t n) override;
    void advanceProgress() override;
    // Ends the bar's line, so that what follows starts on a line of its own.
    void resetProgress() override;

  private:
    using Clock = std::chrono::steady_clock;
    void draw(bool force);

    std::FILE* terminal_;
    std::uint32_t total_ = 0;
    std::uint32_t done_ = 0;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
};

}  // namespace pelorin::cli
