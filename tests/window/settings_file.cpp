/*
 * Writes settings files byte for byte in a chosen encoding, and reads single values back through
 * the profile functions.
 */
#include "tests/window/settings_file.h"

#include <windows.h>

#include <fstream>

#include "tests/support/dicom_builder.h"

namespace pelorin::window_test {

void writeUnicodeSettings(const std::filesystem::path& file, const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) {
        // The low byte goes first, so U+30A2 is stored as A2 30.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    test::writeFile(file, bytes);
}

void writeAnsiSettings(const std::filesystem::path& file, const std::string& text) {
    test::writeFile(file, text);
}

std::optional<std::wstring> storedValue(const std::filesystem::path& file, const wchar_t* section,
                                        const wchar_t* key) {
    // A default no stored value can hold tells a missing key from an empty one.
    const wchar_t* missing = L"\x1F<missing>\x1F";
    std::wstring value(1 << 16, L'\0');
    const DWORD copied = GetPrivateProfileStringW(section, key, missing, value.data(),
                                                  static_cast<DWORD>(value.size()), file.c_str());
    // The count leaves out the terminator, so the cut leaves just the value. An empty value gives
    // 0 and comes back as an empty string, not as none.
    value.resize(copied);
    if (value == missing) {
        return std::nullopt;
    }
    return value;
}

bool startsWithUnicodeMark(const std::filesystem::path& file) {
    // Searching backwards from position 0 can match at the very start only.
    return test::readFile(file).rfind("\xFF\xFE", 0) == 0;
}

}  // namespace pelorin::window_test
