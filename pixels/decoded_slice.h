#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dicom/slice_fields.h"
#include "pixels/frame_layout.h"

namespace pelorin {

// Whether a conversion takes the slice's block from its decoded frame: its pixel data is
// encapsulated in a syntax that this build decodes, and the conversion does not copy what the
// files store (--as-stored).
bool decodesFrames(const SliceFields& slice);

// The bytes of pixel data a block takes from the slice: its decoded frame's, or else what the
// file stores (storedPixelBytes).
std::uint64_t blockPixelBytes(const SliceFields& slice);

// The frame the slice's header describes.
FrameLayout frameLayoutOf(const SliceFields& slice);

// How the samples of the slice's blocks lie: its Planar Configuration and Photometric
// Interpretation (without padding), as stored or, where its frames are decoded, as decoded:
// pixel by pixel, and a colour codec's YCbCr as RGB.
std::uint16_t blockPlanarConfiguration(const SliceFields& slice);
std::string blockPhotometricInterpretation(const SliceFields& slice);

// Frame `frame` (from 0) of the slice, decoded: its fragments found in the file and joined,
// then decoded (decodeFrame). Throws FrameFailure with the reason where the fragments or the
// stream are broken, and what readPixelData throws where the file cannot be read.
DecodedFrame decodeSliceFrame(const SliceFields& slice, std::uint32_t frame = 0);

// Bytes [from, from + count) of the slice's block of `blockBytes`: its decoded frame, zero bytes
// past its end. A block read in several parts decodes its frame once, for the first part, and
// keeps it on this thread until the last part is read. Throws as decodeSliceFrame.
void readDecodedBlockPart(const SliceFields& slice, std::uint64_t blockBytes, std::uint64_t from,
                          char* dst, std::size_t count);

}  // namespace pelorin
