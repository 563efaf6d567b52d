/*
 * Counts the cores this process may use, at least 1.
 */
#include "output/usable_cores.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace pelorin {

std::size_t usableCores() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
#endif
    // hardware_concurrency returns 0 where the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace pelorin
