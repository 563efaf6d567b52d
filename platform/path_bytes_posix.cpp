/*
 * Passes a path's native bytes through unchanged both ways, so names that are not valid UTF-8
 * survive; only message text is converted.
 */
#include "platform/path_bytes.h"

#include "platform/utf8_text.h"

namespace pelorin {

std::string pathBytes(const std::filesystem::path& path) {
    return path.native();
}

void appendPathBytes(NativeTextView native, std::string& bytes) {
    bytes.append(native);
}

std::string pathMessageText(const std::filesystem::path& path) {
    return utf8Text(path.native());
}

std::optional<std::filesystem::path> pathFromBytes(std::string_view bytes) {
    // System calls take C strings, so a zero byte would cut the name short.
    if (bytes.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(std::string(bytes));
}

}  // namespace pelorin
