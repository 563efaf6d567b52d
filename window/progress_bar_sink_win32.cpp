#include "window/progress_bar_sink.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

namespace pelorin {

void ProgressBarSink::setProgressRange(std::uint32_t n) {
    // The 32-bit range message, so that series of more than 65535 slices fill the bar; its
    // bounds are signed.
    const auto top = static_cast<LPARAM>(std::min<std::uint32_t>(n, INT_MAX));
    SendMessageW(bar_, PBM_SETRANGE32, 0, top);
}

void ProgressBarSink::advanceProgress() {
    SendMessageW(bar_, PBM_DELTAPOS, 1, 0);
    UpdateWindow(bar_);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

void ProgressBarSink::resetProgress() {
    SendMessageW(bar_, PBM_SETPOS, 0, 0);
}

}  // namespace pelorin
