/*
 * Keeps a one-line progress bar on a terminal and lets messages be written above it. The two
 * counts are atomic, so threads add to them without waiting, while the start time, the time of the
 * last drawing and the drawn flag are touched only under the mutex. A restart begins a count,
 * advances redraw it now and then, and finish closes the line and clears the counts.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "cli/control_escapes.h"
#include "cli/decimal_text.h"

namespace pelorin::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// A count beyond 32 bits shows as the largest such number instead of wrapping round to a small
// one.
std::uint32_t narrowed(std::uint64_t count) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::string renderProgress(std::uint32_t done, std::uint32_t total, double seconds) {
    // An empty total counts as complete, which avoids dividing by zero. The cap at 1 keeps the
    // number of blanks from going below zero; 50 of 100 gives 15 of the 30 marks.
    const double share = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / total);
    const int filled = static_cast<int>(share * kBarWidth);
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] ";
    line += std::to_string(done) + "/" + std::to_string(total) + "  ";
    line += std::to_string(static_cast<int>(share * 100)) + "%";
    if (seconds > 0) {
        line += "  " + decimalText(done / seconds, 1) + " slices/s";
    }
    return line;
}

void ProgressBar::restart(std::uint64_t total, bool drawNow) {
    const std::lock_guard lock(drawing_);
    total_ = total;
    done_ = 0;
    start_ = Clock::now();
    if (isShown_ && drawNow) {
        drawLocked(true);
    }
}

void ProgressBar::advance(std::uint64_t slices) {
    // fetch_add returns the count before the addition, so adding the slices again gives this
    // call's own result, whatever other threads add meanwhile.
    const std::uint64_t done = done_.fetch_add(slices) + slices;
    if (!isShown_) {
        return;
    }
    // A thread that finds another drawing leaves the bar to it.
    std::unique_lock lock(drawing_, std::try_to_lock);
    if (lock.owns_lock()) {
        drawLocked(done >= total_);
    }
}

void ProgressBar::say(const std::string& line) {
    const std::lock_guard lock(drawing_);
    if (isShown_ && isDrawn_) {
        std::fputs("\r\x1b[K", terminal_);
        std::fflush(terminal_);
    }
    std::cerr << escapeControls(line) << "\n" << std::flush;
    if (isShown_ && isDrawn_) {
        drawLocked(true);
    }
}

void ProgressBar::finish(bool redraw) {
    const std::lock_guard lock(drawing_);
    if (isShown_ && isDrawn_) {
        if (redraw) {
            drawLocked(true);
        }
        std::fputc('\n', terminal_);
        std::fflush(terminal_);
    }
    // Until the next drawing, say() then writes its lines without erasing or redrawing a bar.
    isDrawn_ = false;
    total_ = done_ = 0;
}

// The caller must hold the drawing mutex. Without `force`, a call within 100 ms of the last
// drawing does nothing.
void ProgressBar::drawLocked(bool force) {
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kRedrawInterval) {
        return;
    }
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Carriage return and erase to the end of the line: the bar is redrawn where it stands.
    std::fprintf(terminal_, "\r%s\x1b[K",
                 renderProgress(narrowed(done_.load()), narrowed(total_.load()), seconds).c_str());
    std::fflush(terminal_);
    isDrawn_ = true;
}

}  // namespace pelorin::cli
