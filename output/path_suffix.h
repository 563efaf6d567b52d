#pragma once

#include <filesystem>

namespace pelorin {

// Whether the name of `path` ends in `suffix` (ASCII, such as ".nii.gz"), letter for letter.
bool endsWith(const std::filesystem::path& path, const char* suffix);

}  // namespace pelorin
