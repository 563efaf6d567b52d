/*
 * Asks the system for an open handle's resolved path, enlarging the buffer once if needed.
 */
#include "platform/final_path.h"

#include <windows.h>

namespace pelorin {

NativeText finalPathOf(void* handle) {
    NativeText path(MAX_PATH, L'\0');
    // The second attempt has the size the first one reported; a path that has grown again
    // meanwhile gives an empty result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(static_cast<HANDLE>(handle), path.data(),
                                                       static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // Too small: `length` is then the size needed, its terminator included.
        path.assign(length, L'\0');
    }
    return {};
}

}  // namespace pelorin
