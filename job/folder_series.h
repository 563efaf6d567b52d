#pragma once

#include <optional>
#include <string>

#include "platform/native_text.h"
#include "series/dicom_series.h"

namespace pelorin {

// How a folder's listing is kept while its slices load.
enum class ListedPaths {
    // series.filePaths keeps only the listing's count (as many empty paths), so that a large
    // folder's paths are not held twice; the slices and skipped entries keep their own.
    CountOnly,
    // series.filePaths keeps the listing's paths, and the reader's lines for the warnings of its
    // walks go to standard error, file after file in listing order, once the folder is loaded:
    // what the window's program has always written there.
    WithReaderLines,
};

// Lists `folder` and loads its slices in listing order, writing nothing; false when none loads
// (or no memory is left to hold them). series.listing and series.skipped tell why.
bool loadListedSeries(const NativeText& folder, DicomSeries& series, ListedPaths paths);

// Lists and loads the folder's slices and keeps those of the series `selector` names (all
// without one): an empty text when a series is left, else why none is, in the converter's words
// without its name: "no such folder: F", "no DICOM slice found in folder: F (REASON)", "no series
// 7 in folder: F".
std::string loadFolderSeries(const NativeText& folder, DicomSeries& series, ListedPaths paths);
std::string chooseFolderSeries(DicomSeries& series, const std::optional<std::string>& selector,
                               const NativeText& folder);

}  // namespace pelorin
