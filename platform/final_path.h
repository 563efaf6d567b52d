#pragma once

#include "platform/native_text.h"

namespace pelorin {

// Where an open file or folder lies as the system resolves it, every link and junction on the
// way followed ("/data/tree/a.dcm", "\\?\C:\data\tree\a.dcm"); empty when the system cannot
// tell.
#ifdef _WIN32
// `handle` is a HANDLE.
NativeText finalPathOf(void* handle);
#else
// `descriptor` was opened as `path`: its name as the system keeps it where the system tells
// (Linux), else the real path of `path` where that is still the open file.
NativeText finalPathOf(int descriptor, const NativeText& path);
#endif

}  // namespace pelorin
