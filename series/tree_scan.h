#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "dicom/file_bytes.h"
#include "dicom/read_failure.h"
#include "dicom/slice_header.h"
#include "platform/native_text.h"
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

// Told of each slice the scan found: its header (whose path is left empty), its path below the
// root and its file's last write.
using SliceFound = std::function<void(const SliceHeader& header, const NativeText& relativePath,
                                      std::int64_t modifiedNanoseconds)>;

// Told of each file that cannot be read (it cannot be opened, or is gone since its folder was
// listed) and of each folder that cannot be entered or listed whole, by its path below the root
// ("." for the root itself), in the walk's order.
using LeftOutFound = std::function<void(const std::filesystem::path& relative, bool isFolder)>;

// Walks `root` (walkTree: links followed, no folder twice, hidden entries left out), parses
// every file it reaches and hands each slice to `onSlice`, in the walk's order, so that every
// scan of a tree meets its slices alike. DICOMDIR files (isDicomDirectory) and files that are
// no slices are counted and left out. The files are parsed on a few threads while the walk
// goes on; no more than a hundred or so are between the walk and `onSlice` at once. With
// `keep`, each file is read whole into the memory it gives, and a slice's header keeps those
// bytes (keptFile). Exceptions of `onSlice` and of the parsing (memory exhausted) go through,
// those of the parsing once the slices before the file have been handed on.
// `parseThreads` parse (0: as many as the process may run on, up to eight). `onLeftOut`, when
// given, hears of what could not be read.
TreeScanCounts scanTree(const std::filesystem::path& root, const SliceFound& onSlice,
                        const FileBytesSource& keep = {}, std::size_t parseThreads = 0,
                        const LeftOutFound& onLeftOut = {});

// The counts as an index carries them, one named count each, and back; a name that no count
// of this program has is passed over.
std::vector<IndexCount> indexCountsOf(const TreeScanCounts& counts);
TreeScanCounts treeScanCountsOf(const std::vector<IndexCount>& counts);

}  // namespace pelorin
