#pragma once

#include <filesystem>
#include <string_view>

namespace pelorin {

// Creates the file `path` holding `content` unless a file of that name exists: of several
// processes (or threads) that claim one name at once, exactly one succeeds, and every reader
// finds the file whole or not at all, also when the claimer is killed. The content is written
// first into a file of a name of its own in `draftFolder` (on the file system of `path`) and then
// given `path` in one step that fails where the name is taken (a hard link on POSIX, a move
// without replacing on Windows); where the file system has no hard links, the file is created
// exclusively and then written. The draft is removed again, unless the claimer is killed on the
// way. True when this call created the file, false when the name was taken. Throws
// OutputWriteError.
bool claimFile(const std::filesystem::path& path, std::string_view content,
               const std::filesystem::path& draftFolder);

}  // namespace pelorin
