#pragma once

#include <string_view>

#include "platform/output_tree.h"

namespace pelorin {

// Creates the file `path` of the output tree holding `content` unless anything has that name: of
// several processes (or threads) that claim one name at once, exactly one succeeds, and every
// reader finds the file whole or not at all, also when the claimer is killed. The content is
// written first into a draft of a name of its own in the folder `draftFolder` of the tree
// ("NAME.claim-PID-N", on the file system of `path`) and then given `path` as a second name in
// one step that fails where the name is taken; where the file system has no second names, the
// file is created exclusively and then written. The draft is removed on every way out, unless
// the claimer is killed on the way (removeStaleClaimDrafts). True when this call created the
// file, false when the name was taken. Throws OutputWriteError.
bool claimFile(const OutputTree& tree, std::string_view path, std::string_view content,
               std::string_view draftFolder);

// Removes the claim drafts in `draftFolder` of processes that no longer run, which a kill left.
// Never throws: a draft that cannot be removed stays for a later run.
void removeStaleClaimDrafts(const OutputTree& tree, std::string_view draftFolder) noexcept;

}  // namespace pelorin
