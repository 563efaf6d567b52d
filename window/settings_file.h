#pragma once

#include <string>
#include <vector>

namespace pelorin {

inline constexpr const wchar_t* kDirectorySection = L"Directory";
inline constexpr const wchar_t* kOptionSection = L"Option";
inline constexpr const wchar_t* kInKey = L"In";
inline constexpr const wchar_t* kOutKey = L"Out";
inline constexpr const wchar_t* kModeKey = L"Mode";
inline constexpr const wchar_t* kDefaultInputFolder = L"C:\\";

// The executable's folder (no trailing backslash, except for a drive root) and "Pelorin.ini"
// in it.
struct SettingsLocation {
    std::wstring programFolder;
    std::wstring settingsPath;
};

SettingsLocation locateSettings();

// One stored value at its full length; `fallback` when the file, section or key is missing.
std::wstring readSetting(const std::wstring& settingsPath, const wchar_t* section,
                         const wchar_t* key, const std::wstring& fallback);

struct Setting {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
};

// Writes the values in order. A file that does not exist yet is first created empty as UTF-16LE
// with its byte-order mark, so that the profile functions keep it in Unicode; an existing file
// is used as it is. Writes that fail keep nothing and report nothing: the settings are a
// convenience, and a read-only folder must not stop the program from closing.
void writeSettings(const std::wstring& settingsPath, const std::vector<Setting>& settings);

}  // namespace pelorin
