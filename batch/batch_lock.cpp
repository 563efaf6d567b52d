/*
 * Builds the lock paths and takes a run's locks, the folder's before the shard's; a lock that
 * cannot be had ends the attempt with `busy` set and no locks returned.
 */
#include "batch/batch_lock.h"

#include "batch/name_record.h"

namespace pelorin {

std::filesystem::path folderLockPath(const std::filesystem::path& outputFolder) {
    return outputFolder / kPartialFolder / "run.lock";
}

// Shard 2 of 4 gets shard-2-of-4.lock, so the shards of one split do not block each other.
std::filesystem::path shardLockPath(const std::filesystem::path& outputFolder, const Shard& shard) {
    return outputFolder / kPartialFolder /
           ("shard-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count) +
            ".lock");
}

std::optional<BatchLocks> lockOutputFolder(const std::filesystem::path& outputFolder,
                                           const std::optional<Shard>& shard, std::string& busy) {
    BatchLocks locks;
    if (!shard || shard->count <= 1) {
        locks.folder = FileLock::take(folderLockPath(outputFolder), LockKind::kExclusive);
        if (!locks.folder) {
            // Either a whole-tree run or a shard's can block an exclusive lock, so the text names
            // neither.
            busy = "another run is converting into this folder";
            return std::nullopt;
        }
        return locks;
    }
    locks.folder = FileLock::take(folderLockPath(outputFolder), LockKind::kShared);
    if (!locks.folder) {
        // Shared locks go together, so the holder here has the exclusive one: a whole-tree run.
        busy = "another run is converting the whole tree into this folder";
        return std::nullopt;
    }
    locks.shard = FileLock::take(shardLockPath(outputFolder, *shard), LockKind::kExclusive);
    if (!locks.shard) {
        busy = "another run is converting shard " + std::to_string(shard->index) + " of " +
               std::to_string(shard->count) + " into this folder";
        return std::nullopt;
    }
    return locks;
}

}  // namespace pelorin
