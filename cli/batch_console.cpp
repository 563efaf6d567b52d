#include "cli/batch_console.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "cli/control_escapes.h"
#include "cli/terminal_progress.h"

namespace pelorin::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::uint32_t narrowed(std::uint64_t count) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

BatchConsole::BatchConsole(std::FILE* terminal, bool showsBar, std::uint64_t totalSlices)
    : terminal_(terminal), showsBar_(showsBar), total_(totalSlices) {}

void BatchConsole::advance(std::uint64_t slices) {
    const std::uint64_t done = done_.fetch_add(slices) + slices;
    if (!showsBar_) {
        return;
    }
    // A thread that finds another drawing leaves the bar to it.
    std::unique_lock lock(drawing_, std::try_to_lock);
    if (lock.owns_lock()) {
        drawLocked(done >= total_);
    }
}

void BatchConsole::say(const std::string& line) {
    const std::lock_guard lock(drawing_);
    eraseLocked();
    std::cerr << escapeControls(line) << "\n" << std::flush;
    if (showsBar_ && drawn_) {
        drawLocked(true);
    }
}

void BatchConsole::finish() {
    const std::lock_guard lock(drawing_);
    if (showsBar_ && drawn_) {
        drawLocked(true);
        std::fputc('\n', terminal_);
        std::fflush(terminal_);
    }
    drawn_ = false;
}

void BatchConsole::drawLocked(bool force) {
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kRedrawInterval) {
        return;
    }
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(terminal_, "\r%s\x1b[K",
                 renderProgress(narrowed(done_.load()), narrowed(total_), seconds).c_str());
    std::fflush(terminal_);
    drawn_ = true;
}

void BatchConsole::eraseLocked() {
    if (showsBar_ && drawn_) {
        std::fputs("\r\x1b[K", terminal_);
        std::fflush(terminal_);
    }
}

void SeriesProgress::advanceProgress() {
    ++counted_;
    console_.advance(1);
    if (onSlice_) {
        onSlice_();
    }
}

void SeriesProgress::finish(std::uint64_t slices) {
    if (slices > counted_) {
        console_.advance(slices - counted_);
        counted_ = slices;
    }
}

}  // namespace pelorin::cli
