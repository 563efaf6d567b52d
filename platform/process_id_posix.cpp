#include "platform/process_id.h"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace pelorin {

std::uint64_t thisProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

bool isProcessRunning(std::uint64_t id) {
    const auto process = static_cast<pid_t>(id);
    if (process <= 0 || static_cast<std::uint64_t>(process) != id) {
        return false;  // no process has such an id
    }
    // Signal 0 only asks: EPERM is a process of another user, running.
    return ::kill(process, 0) == 0 || errno != ESRCH;
}

}  // namespace pelorin
