#include "tests/support/link_making.h"

#include <windows.h>

#include <string>

namespace pelorin::test {

namespace fs = std::filesystem;

namespace {

// One argument of a command line, as the C runtime splits it.
std::wstring quotedArgument(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

}  // namespace

bool makeLink(const fs::path& target, const fs::path& link, bool isFolder) {
    const auto isLink = [&] {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    const DWORD flags = (isFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && isLink()) {
        return true;
    }
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) {
        return false;
    }
    const auto unixText = [&](const fs::path& path) {
        // The Unix name's bytes are UTF-8, whatever the code page.
        char* name = unixName(path.c_str());
        std::wstring text;
        if (name != nullptr) {
            const int units = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
            text.resize(static_cast<std::size_t>(units > 0 ? units : 1));
            MultiByteToWideChar(CP_UTF8, 0, name, -1, text.data(), units);
            text.pop_back();  // the closing zero
        }
        HeapFree(GetProcessHeap(), 0, name);
        return text;
    };
    std::wstring commandLine =
        L"/bin/ln -s " + quotedArgument(unixText(target)) + L" " + quotedArgument(unixText(link));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine may tell a Unix process ended before it did. It shows a Unix link to a folder as a
    // reparse point, one to a file as the file.
    const auto isThere = [&] {
        return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    for (int wait = 0; wait < 100 && !isThere(); ++wait) {
        Sleep(50);
    }
    return isThere();
}

}  // namespace pelorin::test
