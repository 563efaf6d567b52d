#include "platform/usable_cores.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace pelorin {

namespace {

// A count of at least 1 written as a plain decimal, or 0.
std::size_t countIn(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const std::string_view value = text;
    std::size_t count = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), count);
    return parsed.ec == std::errc() && parsed.ptr == value.data() + value.size() ? count : 0;
}

}  // namespace

std::size_t slurmAllocation(std::size_t cores, const char* cpusPerTask, const char* cpusOnNode) {
    // SLURM_CPUS_PER_TASK is set only when the job asked for it; SLURM_CPUS_ON_NODE always is.
    std::size_t allotted = countIn(cpusPerTask);
    if (allotted == 0) {
        allotted = countIn(cpusOnNode);
    }
    return allotted == 0 ? cores : std::min(cores, allotted);
}

}  // namespace pelorin
