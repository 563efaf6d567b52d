/*
 * Counts the cores in the calling thread's affinity mask and cuts that to Slurm's allotment.
 */
#include "platform/usable_cores.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <sched.h>

namespace pelorin {

namespace {

std::size_t affinityCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&allowed)));
    }
    // Used when the mask cannot be read; hardware_concurrency may return 0 for unknown, hence the
    // 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::size_t usableCores() {
    return slurmAllocation(affinityCores(), std::getenv("SLURM_CPUS_PER_TASK"),
                           std::getenv("SLURM_CPUS_ON_NODE"));
}

}  // namespace pelorin
