#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pelorin::window_test {

// Writes a settings file as the program would find it: UTF-16LE with its byte-order mark, or
// in the ANSI code page (the profile functions' own form for a file they create).
void writeUnicodeSettings(const std::filesystem::path& file, const std::wstring& text);
void writeAnsiSettings(const std::filesystem::path& file, const std::string& text);

// One stored value, read by the platform's own profile functions at any length; none when the
// key is missing.
std::optional<std::wstring> storedValue(const std::filesystem::path& file, const wchar_t* section,
                                        const wchar_t* key);

bool startsWithUnicodeMark(const std::filesystem::path& file);

}  // namespace pelorin::window_test
