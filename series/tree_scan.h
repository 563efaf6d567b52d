#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "dicom/read_failure.h"
#include "dicom/slice_header.h"
#include "platform/tree_walk.h"
#include "series/index_file.h"

namespace pelorin {

// What a scan of a tree met: its files and folders, the slices among the files, and every file
// or folder left out, by why.
struct TreeScanCounts {
    std::uint64_t files = 0;    // regular files the walk reached
    std::uint64_t folders = 0;  // folders listed, the root among them
    std::uint64_t slices = 0;
    std::uint64_t dicomDirectories = 0;                        // DICOMDIR files: no images in them
    std::array<std::uint64_t, kTreeSkipKinds> walkSkips{};     // by TreeSkip
    std::array<std::uint64_t, kReadFailureKinds> notSlices{};  // by ReadFailureKind

    friend bool operator==(const TreeScanCounts&, const TreeScanCounts&) = default;
};

// Told of each slice the scan found: its header, its path below the root and its file's last
// write.
using SliceFound =
    std::function<void(const SliceHeader& header, const std::filesystem::path& relativePath,
                       std::int64_t modifiedNanoseconds)>;

// Walks `root` (walkTree: links followed, no folder twice, hidden entries left out), parses
// every file it reaches and hands each slice to `onSlice`, in the walk's order, so that every
// scan of a tree meets its slices alike. DICOMDIR files (isDicomDirectory) and files that are
// no slices are counted and left out. The files are parsed a few hundred at a time on several
// threads; no more headers than that are held at once. Exceptions of `onSlice` and of the
// parsing (memory exhausted) go through.
TreeScanCounts scanTree(const std::filesystem::path& root, const SliceFound& onSlice);

// The counts as an index carries them, one named count each, and back; a name that no count
// of this program has is passed over.
std::vector<IndexCount> indexCountsOf(const TreeScanCounts& counts);
TreeScanCounts treeScanCountsOf(const std::vector<IndexCount>& counts);

}  // namespace pelorin
