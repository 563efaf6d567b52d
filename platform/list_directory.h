#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/native_text.h"

namespace pelorin {

// Why the folder searched could not be listed. An empty folder, or one in which no name matches,
// is listed: it just holds nothing.
enum class ListingFailure : std::uint8_t {
    kNone,
    kMissing,     // no such folder (nor file) on the path
    kNotAFolder,  // the path names a file, or a file stands where a folder of it should
    kCannotList,  // it exists but cannot be searched (no permission, a system failure)
};

struct FolderListing {
    ListingFailure failure = ListingFailure::kNone;
    std::string reason;  // the system's word on the cause, for kCannotList
};

// Appends one path per entry of the search "folder text followed by pattern", skipping "." and
// "..", in the system's order. Each path is the folder text followed directly by the entry name.
// The pattern is "*.*", which every name matches: the ports list the entries of the folder text's
// last folder whose names begin with what follows it (nothing, after a trailing separator).
// Returns why that folder could not be listed, if it could not; nothing is appended then.
FolderListing listDirectory(const NativeText& folder, const NativeText& pattern,
                            std::vector<std::filesystem::path>& out);
// The same, each path as plain text: a path object keeps a parsed copy of each of its names
// besides, several times the text's size.
FolderListing listDirectory(const NativeText& folder, const NativeText& pattern,
                            std::vector<NativeText>& out);

}  // namespace pelorin
