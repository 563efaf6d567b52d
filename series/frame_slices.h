#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dicom/slice_header.h"
#include "platform/native_text.h"
#include "series/series_slice.h"
#include "series/slice_record.h"

namespace pelorin {

// The slices of a parsed file: one per image where listFrames lists its images (frames, or
// the tiles of a mosaic), each with its own pixel bytes, geometry and frame content; else the
// file's one slice, which keeps why its images were not listed.
std::vector<std::unique_ptr<SeriesSlice>> seriesSlicesOf(const SliceHeader& header,
                                                         SliceTextPool& pool);

// The same as a batch's records of the file at `relativePath`.
std::vector<SliceRecord> sliceRecordsOf(const SliceHeader& header, const NativeText& relativePath,
                                        std::int64_t modifiedNanoseconds);

// The key hash of one image of a file whose SOP Instance UID hashes to `uidHashOfFile`: the
// images of one file are no copies of one another. The file's own hash for frame number 0.
std::uint64_t frameKeyHash(std::uint64_t uidHashOfFile, std::uint32_t frameNumber);

}  // namespace pelorin
