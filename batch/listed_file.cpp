/*
 * Decides whether a path or a name read from a record or mark may be used below the output folder.
 * Both checks share placeProblem, which looks at the text alone and never at the disk; a file must
 * in addition fit the name that it is listed under.
 */
#include "batch/listed_file.h"

#include "batch/batch_names.h"
#include "batch/name_pattern.h"

namespace pelorin {

namespace {

// Why `path` leads out of the output folder or into the batch's own files, or nothing.
std::string placeProblem(std::string_view path) {
    const std::string text(path);
    if (path.empty() || path.front() == '/' || path.find_first_of("\\:") != std::string::npos) {
        return "it lists a file outside the output folder: " + text;
    }
    // The "<=" gives a path that ends in "/" one more, empty part: for "a/", `from` becomes 2, the
    // size, and the path is refused.
    for (std::size_t from = 0; from <= path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string_view part = path.substr(from, slash - from);
        if (part.empty() || part == "." || part == "..") {
            return "it lists a file outside the output folder: " + text;
        }
        // Tested for each part, so a reserved name is refused as a folder as well as a file.
        if (isReservedToolName(part)) {
            return "it lists a file of the batch's own: " + text;
        }
        from = slash + 1;
    }
    return {};
}

}  // namespace

std::string listedFileProblem(std::string_view path, std::string_view name) {
    if (std::string problem = placeProblem(path); !problem.empty()) {
        return problem;
    }
    const std::string file(path);
    const std::string named(name);
    if (folderPartOf(file) != folderPartOf(named) || !leafOf(file).starts_with(leafOf(named)) ||
        leafOf(named).empty()) {
        return "it lists a file that is not one of its name " + named + ": " + file;
    }
    return {};
}

std::string listedNameProblem(std::string_view name) {
    std::string problem = placeProblem(name);
    if (problem.empty()) {
        return {};
    }
    // Worded for a name rather than a file.
    const std::string lists = "it lists a file";
    // Relies on both messages of placeProblem beginning with the same words: "it lists a file
    // outside the output folder: ../x" becomes "it gives a name outside the output folder: ../x".
    return "it gives a name" + problem.substr(lists.size());
}

}  // namespace pelorin
