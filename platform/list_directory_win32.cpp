#include <windows.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "platform/list_directory.h"
#include "platform/system_error_text.h"

namespace pelorin {

namespace {

struct SearchCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Why the search of the folder text's last folder found nothing: that folder is missing or a
// file, or it was searched and no name matched, or it could not be searched. `searchError` is
// the search's own error.
FolderListing whyNothingWasFound(const NativeText& folder, DWORD searchError) {
    NativeText searched = folder.substr(0, folder.find_last_of(L"\\/") + 1);
    // The folder's own name, without its trailing separator, unless that is all of a root
    // ("C:\\", "\\").
    while (searched.size() > 1 && isSeparator(searched.back()) &&
           searched[searched.size() - 2] != L':') {
        searched.pop_back();
    }
    const DWORD attributes = GetFileAttributesW(searched.empty() ? L"." : searched.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH) {
            return {ListingFailure::kMissing, {}};
        }
        if (error == ERROR_DIRECTORY) {
            return {ListingFailure::kNotAFolder, {}};
        }
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return {ListingFailure::kNotAFolder, {}};
    } else if (searchError == ERROR_FILE_NOT_FOUND || searchError == ERROR_NO_MORE_FILES) {
        return {};  // searched, and no name matched
    }
    return {ListingFailure::kCannotList,
            searchError == ERROR_ACCESS_DENIED
                ? systemErrorText(EACCES)
                : "Windows error " + std::to_string(static_cast<unsigned long>(searchError))};
}

// Appends each listed path to `out`, a vector of paths or of texts.
template <typename Paths>
FolderListing listInto(const NativeText& folder, const NativeText& pattern, Paths& out) {
    // No separator is put between the folder text and the pattern or the names: the folder text
    // is expected to end with a backslash, and one without it is searched as typed.
    const NativeText search = folder + pattern;
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileW(search.c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE) {
        return whyNothingWasFound(folder, GetLastError());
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
    return {};
}

}  // namespace

FolderListing listDirectory(const NativeText& folder, const NativeText& pattern,
                            std::vector<std::filesystem::path>& out) {
    return listInto(folder, pattern, out);
}

FolderListing listDirectory(const NativeText& folder, const NativeText& pattern,
                            std::vector<NativeText>& out) {
    return listInto(folder, pattern, out);
}

}  // namespace pelorin
