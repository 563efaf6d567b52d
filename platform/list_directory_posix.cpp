#include <dirent.h>

#include <memory>
#include <string_view>

#include "platform/list_directory.h"

namespace pelorin {

namespace {

// The file search's wildcards: '*' any run of characters, '?' any one.
bool matchesWildcard(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// As the Windows search does, a trailing ".*" also matches a name without any dot, so "*.*"
// lists every entry and "scans*.*" every name beginning with "scans".
bool matchesSearch(std::string_view name, std::string_view pattern) {
    if (matchesWildcard(name, pattern)) {
        return true;
    }
    return pattern.ends_with(".*") && matchesWildcard(name, pattern.substr(0, pattern.size() - 2));
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

void listDirectory(const NativeText& folder, const NativeText& pattern,
                   std::vector<std::filesystem::path>& out) {
    // The search text is the folder text followed directly by the pattern: what precedes its
    // last separator is the folder searched, the rest is matched against the names. A folder
    // text without a trailing separator therefore searches its parent. Names match case by case,
    // as the file systems here are case-sensitive.
    const NativeText search = folder + pattern;
    const std::size_t slash = search.rfind('/');
    const NativeText searched =
        slash == NativeText::npos ? NativeText(".") : search.substr(0, slash + 1);
    const std::string_view namePattern = slash == NativeText::npos
                                             ? std::string_view(search)
                                             : std::string_view(search).substr(slash + 1);

    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(searched.c_str()));
    if (!directory) {
        return;
    }
    // A read error ends the listing like its end: the entries listed so far are kept.
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !matchesSearch(name, namePattern)) {
            continue;
        }
        out.emplace_back(folder + NativeText(name));
    }
}

}  // namespace pelorin
