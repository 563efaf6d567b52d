#include "dicom/mosaic_tiles.h"

#include <algorithm>
#include <cmath>

#include "dicom/slice_header.h"

namespace pelorin {

namespace {

// The least whole number whose square is `images` or more.
std::uint32_t tilesPerSide(std::uint32_t images) {
    std::uint32_t side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(images)));
    while (std::uint64_t{side} * side < images) {
        ++side;
    }
    while (side > 1 && std::uint64_t{side - 1} * (side - 1) >= images) {
        --side;
    }
    return side;
}

}  // namespace

FrameListing mosaicTiles(const SliceHeader& header, std::uint32_t images) {
    FrameListing listing;
    if (header.isPixelDataEncapsulated) {
        listing.unlisted = UnlistedFrames::kMosaicCompressed;
        return listing;
    }
    const std::uint32_t side = tilesPerSide(images);
    const std::uint16_t tileRows = static_cast<std::uint16_t>(header.rows / side);
    const std::uint16_t tileColumns = static_cast<std::uint16_t>(header.columns / side);
    if (tileRows == 0 || tileColumns == 0) {
        listing.unlisted = UnlistedFrames::kMosaicTooSmall;
        return listing;
    }
    const std::uint64_t sampleBytes = std::uint64_t{header.bytesPerPixel} * header.samplesOfPixel();
    const std::uint64_t mosaicRowBytes = header.columns * sampleBytes;
    const std::uint64_t tileRowBytes = tileColumns * sampleBytes;
    const std::uint64_t stored = header.storedPixelBytes();

    const auto& o = header.imageOrientation;
    const std::array<double, 3> rowDirection{o[0], o[1], o[2]};
    const std::array<double, 3> columnDirection{o[3], o[4], o[5]};
    const std::array<double, 3> normal{o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5],
                                       o[0] * o[4] - o[1] * o[3]};
    const double spacing =
        header.isPresent(presence::kSpacingBetweenSlices) && header.spacingBetweenSlices != 0
            ? header.spacingBetweenSlices
        : header.isPresent(presence::kSliceThickness) ? header.sliceThickness
                                                      : 0.0;
    const bool isPlaced = header.isPresent(presence::kImagePosition) &&
                          header.isPresent(presence::kImageOrientation) &&
                          header.isPresent(presence::kPixelSpacing) && spacing != 0.0;
    std::array<double, 3> first = header.imagePosition;
    // Pixel Spacing: the spacing between rows (along the column direction), then between
    // columns (along the row direction). A tile's size in this shift is the mosaic's over the
    // tiles per side, whole or not: where a mosaic is no whole multiple of its tiles, the
    // independent converters place it so (a scanner's mosaics always are).
    const double alongRow = header.pixelSpacing[1] *
                            (header.columns - header.columns / static_cast<double>(side)) / 2.0;
    const double alongColumn =
        header.pixelSpacing[0] * (header.rows - header.rows / static_cast<double>(side)) / 2.0;
    for (std::size_t i = 0; i < 3; ++i) {
        first[i] += rowDirection[i] * alongRow + columnDirection[i] * alongColumn;
    }

    listing.frames.reserve(images);
    for (std::uint32_t k = 0; k < images; ++k) {
        FrameOfFile tile;
        const std::uint64_t from = (std::uint64_t{k / side} * tileRows) * mosaicRowBytes +
                                   std::uint64_t{k % side} * tileRowBytes;
        tile.pixelDataOffset = header.pixelDataOffset + from;
        tile.rowStride = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(mosaicRowBytes, std::numeric_limits<std::uint32_t>::max()));
        tile.rows = tileRows;
        tile.columns = tileColumns;
        // The tile's bytes that the file holds: its whole rows before the first cut short, and
        // what the file holds of that one.
        std::uint64_t held = 0;
        for (std::uint16_t r = 0; r < tileRows; ++r) {
            const std::uint64_t rowAt = from + std::uint64_t{r} * mosaicRowBytes;
            if (rowAt >= stored) {
                break;
            }
            const std::uint64_t got = std::min(tileRowBytes, stored - rowAt);
            held += got;
            if (got < tileRowBytes) {
                break;
            }
        }
        tile.pixelDataLength = static_cast<std::uint32_t>(held);
        tile.values.content.frameNumber = k + 1;
        tile.values.present = FrameGroupValues::kFrameContent;
        if (isPlaced) {
            for (std::size_t i = 0; i < 3; ++i) {
                tile.values.imagePosition[i] = first[i] + k * spacing * normal[i];
            }
            tile.values.present |= FrameGroupValues::kImagePosition;
        }
        tile.given = tile.values.present;
        listing.frames.push_back(tile);
    }
    return listing;
}

}  // namespace pelorin
