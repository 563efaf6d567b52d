#pragma once

#include <cstdint>

namespace pelorin {

// The id of this process, as drafts of files carry it in their names.
std::uint64_t thisProcessId();

// Whether a process of that id runs now (this one among them). A process that cannot be asked
// (another user's) runs, so that what it may own is left alone.
bool isProcessRunning(std::uint64_t id);

}  // namespace pelorin
