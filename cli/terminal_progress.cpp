/*
 * Draws a one-line bar for a count of slices. setProgressRange starts the count and the clock and
 * draws at once, advanceProgress adds one and redraws if the last drawing is old enough, and
 * resetProgress ends the line and clears the counts.
 */
#include "cli/terminal_progress.h"

#include <algorithm>

#include "cli/decimal_text.h"

namespace pelorin::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

std::string renderProgress(std::uint32_t done, std::uint32_t total, double seconds) {
    // An empty range counts as complete, which also avoids a division by zero.
    const double share = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / total);
    // Rounds down, as the percentage does: 199 of 200 fills 29 cells and shows 99%, so a full bar
    // means finished.
    const int filled = static_cast<int>(share * kBarWidth);
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] ";
    line += std::to_string(done) + "/" + std::to_string(total) + "  ";
    line += std::to_string(static_cast<int>(share * 100)) + "%";
    if (seconds > 0) {
        line += "  " + decimalText(done / seconds, 1) + " slices/s";
    }
    return line;
}

void TerminalProgress::setProgressRange(std::uint32_t n) {
    total_ = n;
    done_ = 0;
    start_ = Clock::now();
    draw(true);
}

void TerminalProgress::advanceProgress() {
    ++done_;
    // The last step is forced, or a bar drawn less than 100 ms before would stop short of full.
    draw(done_ == total_);
}

void TerminalProgress::resetProgress() {
    if (drawn_) {
        std::fputc('\n', terminal_);
        std::fflush(terminal_);
    }
    drawn_ = false;
    total_ = done_ = 0;
}

void TerminalProgress::draw(bool force) {
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kRedrawInterval) {
        return;
    }
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Carriage return and erase to the end of the line: the bar is redrawn where it stands.
    std::fprintf(terminal_, "\r%s\x1b[K", renderProgress(done_, total_, seconds).c_str());
    std::fflush(terminal_);
    drawn_ = true;
}

}  // namespace pelorin::cli
