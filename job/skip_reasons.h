#pragma once

#include <string>
#include <vector>

#include "series/dicom_series.h"

namespace pelorin {

// The entries of a folder that did not become slices, by why.
struct SkipReasonGroup {
    ReadFailureKind kind;
    std::vector<const SkippedEntry*> entries;  // in listing order
};

// The groups of the series' skipped entries, the most common reason first (equal counts in the
// order of the reasons' table).
std::vector<SkipReasonGroup> groupSkippedEntries(const DicomSeries& series);

// "12 files are big-endian DICOM (transfer syntax 1.2.840.10008.1.2.2), which is not supported"
std::string skipReasonCount(const SkipReasonGroup& group);

// How a tree's summary names the entries left out for one reason, after their count: "1 not a
// regular file", "3 cut short".
struct SkipReasonWords {
    const char* one;
    const char* many;
};
SkipReasonWords briefSkipReason(ReadFailureKind kind);

// An entry's name, with where its file failed where that tells more:
// "a.dcm (at offset 4711 in element (0028,0010))".
std::string skippedEntryText(const SkippedEntry& entry);

// Why a folder gave no slice, for the end of the no-slice message: "(the folder is empty)",
// "(12 files are big-endian DICOM ..., which is not supported)", with a word on the rest where
// entries were skipped for other reasons too.
std::string noSliceReason(const DicomSeries& series);

}  // namespace pelorin
