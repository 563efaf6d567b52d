#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/output_file.h"
#include "platform/output_tree.h"

namespace pelorin {

// Gives the file `from` the name `to` in one step, replacing a file of that name: a reader of
// `to` finds the old file or the new one whole, never a part, also when the writer is killed.
// Both names lie on one file system (as a rule in one folder). Throws OutputWriteError naming
// `to`.
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The draft `draft` of a file that replaceFile then puts in place, made anew, never through a
// link: a draft of that name that a stopped writer left goes first, as does a link there
// (itself, not what it leads to). Throws OutputWriteError.
std::unique_ptr<OutputFile> createDraftFile(const std::filesystem::path& draft);

// Writes the file `path` of the tree as a whole, as replaceFile gives it: `fill` writes the
// draft `draft` (a name of the writer's own, in a folder of the tree on the file system of
// `path`), created exclusively once a draft of that name that a stopped writer left (a link
// too, as itself) is removed, which then replaces `path` in one step. The draft goes on every
// way out. Throws OutputWriteError.
void replaceFileWith(const OutputTree& tree, std::string_view path, std::string_view draft,
                     const std::function<void(OutputFile& draft)>& fill);

}  // namespace pelorin
