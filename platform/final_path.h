#pragma once

#include "platform/native_text.h"

namespace pelorin {

// Windows only: the path of what the open `handle` (a HANDLE) names as the system resolves it,
// every link and junction on the way followed ("\\?\C:\data\tree\a.dcm"); empty when the system
// cannot tell.
NativeText finalPathOf(void* handle);

}  // namespace pelorin
