/*
 * Renames with rename(), which replaces an existing target in one step, and turns errno into the
 * error's text.
 */
#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/output_write_error.h"
#include "platform/system_error_text.h"

namespace pelorin {

void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        throw OutputWriteError(to, systemErrorText(errno));
    }
}

}  // namespace pelorin
