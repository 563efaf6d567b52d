#include <windows.h>

#include <limits>

#include "platform/utf8_text.h"

namespace pelorin {

std::string utf8Text(const NativeText& text) {
    // Without WC_ERR_INVALID_CHARS the system puts U+FFFD for what it cannot convert. The texts
    // are arguments and paths, which Windows holds to 32767 units, far below the count's limit.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int units = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), units, utf8.data(), bytes, nullptr, nullptr);
    }
    return utf8;
}

}  // namespace pelorin
