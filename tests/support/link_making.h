#pragma once

#include <filesystem>

namespace pelorin::test {

// Windows only. Makes `link` a link to `target` (a folder where `isFolder`): a symbolic link where
// Windows lets this user make one; under Wine, which makes none, a Unix link, which Wine shows as
// a reparse point where it leads to a folder and as the file itself where it leads to one. False
// when neither can be made.
bool makeLink(const std::filesystem::path& target, const std::filesystem::path& link,
              bool isFolder);

}  // namespace pelorin::test
