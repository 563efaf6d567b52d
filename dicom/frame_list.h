#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dicom/frame_content.h"
#include "dicom/functional_groups.h"
#include "dicom/slice_fields.h"

namespace pelorin {

class SliceHeader;

// One image of a file as a slice of its own: where its pixel bytes lie and what it does not
// share with the file's header.
struct FrameOfFile {
    std::uint64_t pixelDataOffset = 0;
    std::uint32_t pixelDataLength = 0;  // its bytes of the pixel data, as far as the file holds
    std::uint32_t rowStride = 0;        // as SliceFields::rowStride
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    // The values of FrameGroupValues, those of `given` to be set on the slice.
    FrameGroupValues values;
    std::uint16_t given = 0;
};

// The images of a file as slices: none where the file is one slice as its header reads (a
// single-frame file of no functional groups, or one whose images are not listed: `unlisted`
// then says why).
struct FrameListing {
    std::vector<FrameOfFile> frames;
    UnlistedFrames unlisted = UnlistedFrames::kNone;
};

// Whether Image Type (0008,0008) holds the value MOSAIC.
bool isMosaic(const SliceHeader& header);

// Lists the images of a parsed file:
// - a file of several frames, uncompressed: frame k (from 0) at pixelDataOffset + k x the
//   slice's bytes, its position, orientation, pixel measures and rescale from its item of the
//   Per-frame Functional Groups, else from the Shared ones, else from the header; a file of no
//   functional groups steps its frames from Image Position (Patient) along the normal of Image
//   Orientation (Patient) by Slice Vector (0054,0080) (where the Frame Increment Pointer names
//   it) or by Spacing Between Slices, or leaves them at that position where the pointer names
//   Frame Time (cine);
// - a mosaic (Image Type MOSAIC) of n images, n from Number Of Images In Mosaic (0019,100A) of
//   Siemens' block of group 0019: ceil(sqrt(n)) tiles per side, each a slice (see
//   mosaicTiles);
// - a single-frame file of functional groups: its one frame with their values.
FrameListing listFrames(const SliceHeader& header);

// Sets what `frame` gives on the slice made from its file's header: its pixel bytes, size,
// frame content and the values given (with their presence bits); no longer unlisted.
void applyFrame(const FrameOfFile& frame, SliceFields& slice);

}  // namespace pelorin
