#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/native_text.h"

namespace pelorin {

// A path as bytes that any file can hold and that bring back the same path, with "/" between
// its names on every platform: its own bytes on POSIX (which may be any but "/" and zero), its
// UTF-16 units as WTF-8 on Windows (plain UTF-8 for every name that is text).
std::string pathBytes(const std::filesystem::path& path);
// Appends pathBytes of the path that `native` holds to `bytes`, without a path object where the
// platform's form is already those bytes.
void appendPathBytes(NativeTextView native, std::string& bytes);

// The path with the platform's own separators ("\" on Windows) as messages name it: its
// utf8Text.
std::string pathMessageText(const std::filesystem::path& path);

// The reverse of pathBytes, with the platform's own separators; empty when the bytes name no path
// here (no WTF-8 on Windows, a zero byte anywhere).
std::optional<std::filesystem::path> pathFromBytes(std::string_view bytes);

}  // namespace pelorin
