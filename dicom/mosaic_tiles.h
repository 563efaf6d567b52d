#pragma once

#include <vector>

#include "dicom/frame_list.h"

namespace pelorin {

class SliceHeader;

// The tiles of a mosaic of `images` images, ceil(sqrt(images)) tiles per side, each
// rows / side x columns / side pixels, tile k in grid row k / side and column k % side. The
// mosaic's Image Position is that of its top-left pixel as if it were one image; the first
// tile's centre is the mosaic's, so the first tile lies ((columns - tileColumns) / 2) pixels
// along the row direction and ((rows - tileRows) / 2) pixels along the column direction from it,
// the tile's size here being the mosaic's over the tiles per side (columns / side, unrounded):
//   p0 = position + rowDirection x columnSpacing x (columns - columns / side) / 2
//                 + columnDirection x rowSpacing x (rows - rows / side) / 2,
// and tile k lies at p0 + k x spacing x normal, the normal rowDirection x columnDirection, the
// spacing Spacing Between Slices (else Slice Thickness). Without a position, orientation or
// spacing the tiles are not placed. `unlisted` is set where the mosaic cannot be cut.
FrameListing mosaicTiles(const SliceHeader& header, std::uint32_t images);

}  // namespace pelorin
