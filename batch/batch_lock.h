#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "batch/shard.h"
#include "platform/file_lock.h"

namespace pelorin {

// Keeps a second run out of what this one converts into an output folder, as long as it is
// held (to the end of the process, however it ends). A run of the whole tree holds the folder's
// lock exclusively: it converts series ahead and empties the ahead folder at its start, which no
// other run may share. A shard's run holds the folder's lock shared, beside the other shards,
// and its own shard's lock exclusively.
struct BatchLocks {
    std::optional<FileLock> folder;
    std::optional<FileLock> shard;
};

// The locks' files under the output folder's partial folder.
std::filesystem::path folderLockPath(const std::filesystem::path& outputFolder);
std::filesystem::path shardLockPath(const std::filesystem::path& outputFolder, const Shard& shard);

// Takes the locks of a run of `shard` (none, or one of one: the whole tree) without waiting.
// Empty when another run holds them, `busy` then saying which: "another run is converting shard
// K of N into this folder", "another run is converting the whole tree into this folder", or, for
// a run of the whole tree, "another run is converting into this folder". Throws OutputWriteError.
std::optional<BatchLocks> lockOutputFolder(const std::filesystem::path& outputFolder,
                                           const std::optional<Shard>& shard, std::string& busy);

}  // namespace pelorin
