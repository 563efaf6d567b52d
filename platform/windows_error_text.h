#pragma once

#include <string>

namespace pelorin {

// Windows only: the system's own text for a Windows error code (GetLastError), in English where
// the system has it, without its closing full stop.
std::string windowsErrorText(unsigned long code);

}  // namespace pelorin
