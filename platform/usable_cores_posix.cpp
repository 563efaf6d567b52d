#include "platform/usable_cores.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace pelorin {

std::size_t usableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&allowed)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace pelorin
