#include "window/window_text.h"

namespace pelorin {

std::wstring windowText(HWND window) {
    // The length can only be an upper bound (it may count a text's conversion generously), so
    // the text is cut to what GetWindowTextW actually copies.
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

}  // namespace pelorin
