#pragma once

#include <cstddef>

namespace pelorin {

// The processors this process may run on, at least 1: on Linux those of its affinity mask (a
// process confined to two of many cores, by taskset or a container's limit, gains nothing from
// more threads than two), elsewhere the machine's; within a Slurm task no more than its
// allocation (slurmAllocation), as every task of a node may see all of the node's cores.
std::size_t usableCores();

// `cores` cut to what Slurm allotted: SLURM_CPUS_PER_TASK when it is set, else
// SLURM_CPUS_ON_NODE (the values given here, null when unset). A value that is not a whole
// number of at least 1 counts as unset.
std::size_t slurmAllocation(std::size_t cores, const char* cpusPerTask, const char* cpusOnNode);

}  // namespace pelorin
