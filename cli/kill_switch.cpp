/*
 * Counts slices atomically across the converting threads and ends the process at a limit read once
 * from the environment.
 */
#include "cli/kill_switch.h"

#include <cstdlib>

namespace pelorin::cli {

KillSwitch::KillSwitch() {
    if (const char* text = std::getenv("PELORIN_TEST_KILL_AFTER_SLICES")) {
        limit_ = std::strtoull(text, nullptr, 10);
    }
}

void KillSwitch::sliceDone() {
    // Needs an armed switch: with limit_ at 0 the first slice would already meet the condition.
    if (++slices_ >= limit_) {
        std::_Exit(137);
    }
}

}  // namespace pelorin::cli
