#pragma once

#include <filesystem>
#include <vector>

#include "platform/native_text.h"

namespace pelorin {

// Appends one path per entry of the search "folder text followed by pattern", skipping "." and
// "..", in the system's order. Each path is the folder text followed directly by the entry name.
void listDirectory(const NativeText& folder, const NativeText& pattern,
                   std::vector<std::filesystem::path>& out);

}  // namespace pelorin
