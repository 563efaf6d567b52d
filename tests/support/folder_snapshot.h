#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pelorin::test {

// What a folder holds, below it and without following links: for each entry its kind, and a
// file's bytes or a link's target. Two snapshots are equal when nothing in the folder changed.
using FolderSnapshot = std::map<std::string, std::string>;

FolderSnapshot snapshotOf(const std::filesystem::path& folder);

// The entries that differ between two snapshots, one line each, or nothing when they are equal:
// for an assertion's message.
std::string snapshotChanges(const FolderSnapshot& before, const FolderSnapshot& after);

}  // namespace pelorin::test
