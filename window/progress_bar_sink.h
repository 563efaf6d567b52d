#pragma once

#include <windows.h>

#include "output/progress_sink.h"

namespace pelorin {

// The writers' progress on the window's progress bar. The conversion runs on the window's own
// thread, so each step also repaints the bar and peeks at the message queue: the bar moves, and
// the system does not take the window for hung, while no input is taken out of the queue.
class ProgressBarSink final : public ProgressSink {
  public:
    explicit ProgressBarSink(HWND progressBar) : bar_(progressBar) {}

    void setProgressRange(std::uint32_t n) override;
    void advanceProgress() override;
    void resetProgress() override;

  private:
    HWND bar_;
};

}  // namespace pelorin
