#include "window/settings_file.h"

#include <windows.h>

#include <shlwapi.h>

#include <cwchar>

namespace pelorin {

namespace {

// The longest path Windows has, in UTF-16 units with the terminator.
constexpr DWORD kLongestPath = 32768;

std::wstring executablePath() {
    // GetModuleFileNameW fills the buffer to its end when the path does not fit, so grow it
    // until the path leaves room for its terminator.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD copied = GetModuleFileNameW(nullptr, path.data(), size);
        if (copied < size || size >= kLongestPath) {
            path.resize(copied);
            return path;
        }
        path.resize(static_cast<std::size_t>(size) * 2);
    }
}

void createUnicodeFileIfMissing(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;  // it exists already, or cannot be made: the profile functions decide then
    }
    static constexpr unsigned char kUtf16LittleEndianMark[] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file, kUtf16LittleEndianMark, sizeof kUtf16LittleEndianMark, &written, nullptr);
    CloseHandle(file);
}

}  // namespace

SettingsLocation locateSettings() {
    SettingsLocation location;
    location.programFolder = executablePath();
    PathRemoveFileSpecW(location.programFolder.data());
    location.programFolder.resize(std::wcslen(location.programFolder.c_str()));
    location.settingsPath = location.programFolder + L"\\Pelorin.ini";
    return location;
}

std::wstring readSetting(const std::wstring& settingsPath, const wchar_t* section,
                         const wchar_t* key, const std::wstring& fallback) {
    // A value that fills the buffer to the last unit may have been cut: read it again into a
    // larger one. The value cannot be longer than the file, so this ends.
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(value.size());
        const DWORD copied = GetPrivateProfileStringW(section, key, fallback.c_str(), value.data(),
                                                      size, settingsPath.c_str());
        if (copied + 1 < size) {
            value.resize(copied);
            return value;
        }
        value.resize(static_cast<std::size_t>(size) * 2);
    }
}

void writeSettings(const std::wstring& settingsPath, const std::vector<Setting>& settings) {
    createUnicodeFileIfMissing(settingsPath);
    for (const auto& setting : settings) {
        WritePrivateProfileStringW(setting.section, setting.key, setting.value.c_str(),
                                   settingsPath.c_str());
    }
}

}  // namespace pelorin
