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

// Which files of a batch's output folder its outputs are: never what lies in its working folder
// (.pelorin-partial); its records of names and claims of files (.pelorin-names, .pelorin-files)
// and its manifests where asked for.
struct BatchFilesKept {
    bool records = true;
    bool manifests = true;
};

// Every regular file of a batch's output folder that `kept` keeps, by its path below the folder
// with "/", with its bytes.
std::map<std::string, std::string> batchOutputFiles(const std::filesystem::path& folder,
                                                    BatchFilesKept kept = {});

}  // namespace pelorin::test
