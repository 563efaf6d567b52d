#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

// A path as bytes that any file can hold and that bring back the same path, with "/" between
// its names on every platform: its own bytes on POSIX (which may be any but "/" and zero), its
// UTF-16 units as WTF-8 on Windows (plain UTF-8 for every name that is text).
std::string pathBytes(const std::filesystem::path& path);

// The same bytes with the platform's own separators ("\" on Windows), as messages name paths.
std::string pathMessageText(const std::filesystem::path& path);

// The reverse of pathBytes, with the platform's own separators; empty when the bytes name no path
// here (no WTF-8 on Windows, a zero byte anywhere).
std::optional<std::filesystem::path> pathFromBytes(std::string_view bytes);

}  // namespace pelorin
