#pragma once

#include <filesystem>
#include <vector>

#include "platform/native_text.h"

namespace pelorin {

// Appends one path per entry of the search "folder text followed by pattern", skipping "." and
// "..", in the system's order. Each path is the folder text followed directly by the entry name.
// The pattern is "*.*", which every name matches: the ports list the entries of the folder text's
// last folder whose names begin with what follows it (nothing, after a trailing separator).
void listDirectory(const NativeText& folder, const NativeText& pattern,
                   std::vector<std::filesystem::path>& out);

}  // namespace pelorin
