#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "dicom/decode_warnings.h"
#include "series/series_selection.h"

namespace pelorin {

// The size of one slice's pixel data, as the first slice gives every block of a conversion.
struct SliceSize {
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::uint16_t bytesPerSample = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint64_t bytes = 0;  // rows x columns x bytes per sample x samples per pixel
};

SliceSize sliceSizeOf(const SliceFields& slice);

// What the checks of a series can find, each with the values that tell how much. The files a
// finding counts are in SeriesFinding::files.

// Files of the folder that cannot be opened or read: left out of the series.
struct UnreadableFiles {};
// The folder holds slices of several Series Instance UIDs, mixed into one conversion.
struct SeveralSeries {
    std::vector<SeriesGroup> groups;
};
// Slices hold encapsulated pixel data; the transfer syntaxes without padding, each once, in
// series order (empty where a slice gives none).
struct CompressedPixelData {
    std::vector<std::string> transferSyntaxes;
};
// Slices hold decoded frames of a lossy compression (by their transfer syntax, or Lossy Image
// Compression (0028,2110) 01): their values are not the scanner's originals.
struct LossyPixelData {};
// Files hold several frames, `frames` in all, that could not be made slices of their own, for
// the reasons `unlisted` (in their order, each once); only the first of each is converted.
struct SeveralFrames {
    std::uint64_t frames = 0;
    std::vector<UnlistedFrames> unlisted = {};
};
// Slices are mosaics that could not be cut into their tiles, for the reasons `unlisted`.
struct UncutMosaic {
    std::vector<UnlistedFrames> unlisted = {};
};
// The blocks would hold more zero padding than pixel data read from the files.
struct MostlyPadding {
    std::uint64_t paddingBytes = 0;
    std::uint64_t readBytes = 0;
    SliceSize first;
};
// Slices differ in size from the first.
struct OtherSize {
    SliceSize first;
};
// Slices hold fewer pixel data bytes than a block.
struct ShortPixelData {
    std::uint64_t blockBytes = 0;
};
// Slices repeat the SOP Instance UID of an earlier slice.
struct RepeatedInstances {};
// Slices have more than one sample per pixel; the values are the first such slice's.
struct SeveralSamples {
    std::uint16_t samplesPerPixel = 0;
    std::string photometricInterpretation;  // without padding; empty where it has none
    std::uint16_t planarConfiguration = 0;
};
// The first slice has 0 bytes per sample.
struct NoBytesPerSample {
    std::uint16_t bitsAllocated = 0;
};
// The positions go both ways along the slice order.
struct OrderAgainstPositions {
    std::size_t rising = 0;
    std::size_t falling = 0;
    std::size_t steps = 0;
    bool isRising = false;  // the series' direction
};
// The positions lean from the slice normal.
struct ShearedStack {
    double tiltDegrees = 0.0;
};
// The reader counted `warning` for the files: a multi-valued attribute of too few values.
struct ReaderWarning {
    DecodeWarning warning = DecodeWarning::kImagePosition;
    std::size_t slices = 0;  // of the whole series
};
// The gaps would take more fill blocks than a filled volume of the series may hold.
struct TooManyFillBlocks {
    std::uint64_t fillBlocks = 0;
    std::uint64_t mostFillBlocks = 0;
    std::size_t gaps = 0;
    std::uint64_t slices = 0;
    std::uint32_t largestGap = 0;
    std::filesystem::path beforeLargest;  // the slice files on either side of the largest gap
    std::filesystem::path afterLargest;
};

// The steps of the series grow past its spacing without leaving whole slice positions empty (4 mm
// slices, then 7 mm ones): the spacings of its runs range from `smallest` to `largest`. The files
// are the first slices after each change.
struct SpacingChanges {
    double smallest = 0.0;
    double largest = 0.0;
};
// The series leaves slice positions empty in `gaps` places, `absent` in all: what a volume that
// stacks its slices without room for them (mode volume) places wrong. The files are the slices
// after each gap.
struct GapsInVolume {
    std::size_t gaps = 0;
    std::uint64_t absent = 0;
};

// The placed slices lie in `orientations` different orientations (a localizer, a radial series):
// no stack. The files are the slices outside the first slice's orientation.
struct SeveralOrientations {
    std::size_t orientations = 0;
};
// Slices without an Image Position or a usable Image Orientation among slices that have both.
struct UnplacedSlices {};
// No slice has both: the volume is not placed.
struct NotPlaced {};

// The slices cover `positions` positions `volumes` times: so many volumes, each converted as a
// volume of its own.
struct RepeatedPositions {
    std::size_t volumes = 0;
    std::size_t positions = 0;
};

// Slices of the kinds a conversion was asked to leave out (image_kind bits `skipped`), taken out
// of the series before it was planned: `slicesOfKind` of each kind of kSkipKinds, a slice of
// several counted in each; `isAll` where no slice is left.
struct LeftOutSlices {
    std::uint8_t skipped = 0;
    std::array<std::size_t, 3> slicesOfKind{};
    bool isAll = false;
};
// Localizers among the slices of a series that are not: its stack takes them in.
struct LocalizersInStack {};

using FindingFacts =
    std::variant<UnreadableFiles, SeveralSeries, CompressedPixelData, LossyPixelData, SeveralFrames,
                 UncutMosaic, MostlyPadding, OtherSize, ShortPixelData, RepeatedInstances,
                 SeveralSamples, NoBytesPerSample, OrderAgainstPositions, ShearedStack,
                 ReaderWarning, TooManyFillBlocks, SpacingChanges, GapsInVolume,
                 SeveralOrientations, UnplacedSlices, NotPlaced, RepeatedPositions, LeftOutSlices,
                 LocalizersInStack>;

// One thing that would make a conversion of the ordered series surprising.
struct SeriesFinding {
    FindingFacts facts;
    // The slice files it counts, in series order; none where it concerns the series as a whole.
    // A file of several images that follow each other is named once for them.
    std::vector<std::filesystem::path> files = {};
    // The slices it counts where they are more than its files (images of files of several);
    // 0 where each file is one.
    std::size_t slices = 0;
};

}  // namespace pelorin
