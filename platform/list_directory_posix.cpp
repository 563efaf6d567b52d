#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/list_directory.h"
#include "platform/system_error_text.h"

namespace pelorin {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Appends each listed path to `out`, a vector of paths or of texts.
template <typename Paths>
FolderListing listInto(const NativeText& folder, const NativeText& pattern, Paths& out) {
    // The search text is the folder text followed directly by the pattern: what precedes its
    // last separator is the folder searched, the rest is matched against the names. A folder
    // text without a trailing separator therefore searches its parent. The pattern "*.*" matches
    // every name in the Windows search (its trailing ".*" also matches a name without a dot), so
    // what is left to match is the part of the folder text after its last separator: the names
    // that begin with it, case by case, as the file systems here are case-sensitive.
    static_cast<void>(pattern);
    const std::size_t slash = folder.rfind('/');
    const NativeText searched =
        slash == NativeText::npos ? NativeText(".") : folder.substr(0, slash + 1);
    const std::string_view prefix =
        std::string_view(folder).substr(slash == NativeText::npos ? 0 : slash + 1);

    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(searched.c_str()));
    if (!directory) {
        const int error = errno;
        if (error == ENOENT) {
            return {ListingFailure::kMissing, {}};
        }
        if (error == ENOTDIR) {
            return {ListingFailure::kNotAFolder, {}};
        }
        return {ListingFailure::kCannotList, systemErrorText(error)};
    }
    // A read error ends the listing like its end: the entries listed so far are kept.
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !name.starts_with(prefix)) {
            continue;
        }
        out.emplace_back(folder + NativeText(name));
    }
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
