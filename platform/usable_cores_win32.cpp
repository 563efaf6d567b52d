#include "platform/usable_cores.h"

#include <algorithm>
#include <thread>

namespace pelorin {

std::size_t usableCores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace pelorin
