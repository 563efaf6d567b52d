#pragma once

#include <filesystem>

namespace pelorin {

// Gives the file `from` the name `to` in one step, replacing a file of that name: a reader of
// `to` finds the old file or the new one whole, never a part, also when the writer is killed.
// Both names lie on one file system (as a rule in one folder). Throws OutputWriteError naming
// `to`.
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pelorin
