/*
 * Joins file names or paths into a comma-separated line for messages, cut after the first few
 * unless all are wanted, and words counts in singular or plural. Names are turned to UTF-8 with
 * "/" between their parts on every platform.
 */
#include "job/file_names_text.h"

#include <algorithm>

#include "platform/utf8_text.h"

namespace pelorin {

namespace {

// The file's path below `folder`, or its name alone where it lies elsewhere (or no folder is
// given).
std::filesystem::path nameBelow(const std::filesystem::path& file,
                                const std::filesystem::path& folder) {
    if (!folder.empty()) {
        const std::filesystem::path below =
            file.lexically_normal().lexically_relative(folder.lexically_normal());
        // Works on the text of the paths alone, without touching the disk. Below "/in",
        // "/in/a/IM1" gives "a/IM1", while "/out/IM1" gives "../out/IM1" and falls back to "IM1".
        // The test for empty comes first because an empty path has no first part to look at.
        if (!below.empty() && *below.begin() != ".." && below != ".") {
            return below;
        }
    }
    return file.filename();
}

}  // namespace

std::string nameList(const std::vector<std::filesystem::path>& files, bool all,
                     const std::filesystem::path& namesBelow) {
    const std::size_t named = all ? files.size() : std::min(files.size(), kNamedFirst);
    std::string text;
    for (std::size_t i = 0; i < named; ++i) {
        text += (i == 0 ? "" : ", ") +
                utf8Text(nameBelow(files[i], namesBelow).generic_string<NativeText::value_type>());
    }
    // Of five files without `all`, three are named and " and 2 more" follows.
    if (named < files.size()) {
        text += " and " + std::to_string(files.size() - named) + " more";
    }
    return text;
}

std::string pathList(const std::vector<std::filesystem::path>& paths, bool all) {
    const std::size_t named = all ? paths.size() : std::min(paths.size(), kNamedFirst);
    std::string text;
    for (std::size_t i = 0; i < named; ++i) {
        text += (i == 0 ? "" : ", ") + utf8Text(paths[i].generic_string<NativeText::value_type>());
    }
    if (named < paths.size()) {
        text += " and " + std::to_string(paths.size() - named) + " more";
    }
    return text;
}

std::string counted(std::size_t count, const char* one, const char* many) {
    // Zero takes the plural: "0 slices".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace pelorin
