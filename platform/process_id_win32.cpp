#include <windows.h>

#include "platform/process_id.h"

namespace pelorin {

std::uint64_t thisProcessId() {
    return GetCurrentProcessId();
}

bool isProcessRunning(std::uint64_t id) {
    if (id == 0 || id > 0xFFFFFFFFu) {
        return false;
    }
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // No such process, or one this user may not ask about, which runs.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A process that ended but whose handle someone still holds is no longer running.
    DWORD code = 0;
    const bool isRunning = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
    CloseHandle(process);
    return isRunning;
}

}  // namespace pelorin
