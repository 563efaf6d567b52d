#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pelorin {

// Of a long list of files, the converter names this many unless asked for all.
inline constexpr std::size_t kNamedFirst = 3;

// The files' names without their folders, in order, separated by commas: all of them with
// `all`, else the first kNamedFirst and "and N more". Given a folder `namesBelow`, a file inside
// it is named by its path below it instead, with "/" between its names ("a/s1/IM0001").
std::string nameList(const std::vector<std::filesystem::path>& files, bool all,
                     const std::filesystem::path& namesBelow = {});

// The same of paths below the root, each whole, with "/" between its names.
std::string pathList(const std::vector<std::filesystem::path>& paths, bool all);

// "1 slice" or "7 slices".
std::string counted(std::size_t count, const char* one, const char* many);

}  // namespace pelorin
