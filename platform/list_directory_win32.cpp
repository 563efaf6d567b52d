#include <windows.h>

#include <memory>
#include <string_view>

#include "platform/list_directory.h"

namespace pelorin {

namespace {

struct SearchCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};

}  // namespace

void listDirectory(const NativeText& folder, const NativeText& pattern,
                   std::vector<std::filesystem::path>& out) {
    // No separator is put between the folder text and the pattern or the names: the folder text
    // is expected to end with a backslash, and one without it is searched as typed.
    const NativeText search = folder + pattern;
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileW(search.c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE) {
        return;  // no such folder, no access or no match: nothing to list
    }
    std::unique_ptr<void, SearchCloser> searchHandle(first);
    // Any failure of FindNextFileW ends the listing like its end: the entries so far are kept.
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        out.emplace_back(folder + NativeText(name));
    } while (FindNextFileW(first, &entry));
}

}  // namespace pelorin
