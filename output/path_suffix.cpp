/*
 * Tests a path's ending on its native text, converting only the suffix.
 */
#include "output/path_suffix.h"

#include "platform/native_text.h"

namespace pelorin {

bool endsWith(const std::filesystem::path& path, const char* suffix) {
    const auto& text = path.native();
    const auto tail = nativeFromAscii(suffix);
    // The size check comes first: for a shorter path the unsigned subtraction would wrap and
    // compare would throw.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace pelorin
