/*
 * Asks FormatMessageA for the text, trims its end and falls back on the bare number when nothing
 * is left.
 */
#include <windows.h>

#include "platform/windows_error_text.h"

namespace pelorin {

std::string windowsErrorText(unsigned long code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
        nullptr);
    std::string message = length > 0 ? std::string(text, length) : std::string();
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, to be released with
    // LocalFree; after a failure the pointer is still null, which LocalFree accepts.
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "Windows error " + std::to_string(code) : message;
}

}  // namespace pelorin
