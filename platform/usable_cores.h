#pragma once

#include <cstddef>

namespace pelorin {

// The processors this process may run on, at least 1: on Linux those of its affinity mask (a
// process confined to two of many cores, by taskset or a container's limit, gains nothing from
// more threads than two), elsewhere the machine's.
std::size_t usableCores();

}  // namespace pelorin
