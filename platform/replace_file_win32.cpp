/*
 * Renames with MoveFileExW, which would refuse an existing target without
 * MOVEFILE_REPLACE_EXISTING; MOVEFILE_WRITE_THROUGH delays the return until the move is on disk.
 */
#include <windows.h>

#include "platform/output_write_error.h"
#include "platform/replace_file.h"
#include "platform/windows_error_text.h"

namespace pelorin {

void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw OutputWriteError(to, windowsErrorText(GetLastError()));
    }
}

}  // namespace pelorin
