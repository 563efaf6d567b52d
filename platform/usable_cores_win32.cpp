/*
 * Starts from hardware_concurrency, raised to 1 when it returns 0 for unknown, and cuts that to
 * Slurm's allotment.
 */
#include "platform/usable_cores.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace pelorin {

std::size_t usableCores() {
    return slurmAllocation(std::max(1u, std::thread::hardware_concurrency()),
                           std::getenv("SLURM_CPUS_PER_TASK"), std::getenv("SLURM_CPUS_ON_NODE"));
}

}  // namespace pelorin
