#pragma once

#include <array>
#include <cstdint>

namespace pelorin {

// Where one image of a multi-frame file stands among the file's images: its number in the file
// and what the Frame Content macro (0020,9111) says of it. A single-frame file's one image has
// frame number 0 and no content.
struct FrameContent {
    // Which of the numbers below the file gave.
    static constexpr std::uint8_t kStackId = 1;
    static constexpr std::uint8_t kInStackPosition = 2;
    static constexpr std::uint8_t kTemporalPositionIndex = 4;
    // Dimension Index Values beyond this many are not kept.
    static constexpr std::size_t kKeptDimensionIndexValues = 4;

    std::uint32_t frameNumber = 0;  // from 1, in the order the file stores its images
    // Stack ID (0020,9056): its number where the text is one (as scanners write it), else a
    // hash of the text with the top bit set, so that frames of one stack share it.
    std::uint32_t stackId = 0;
    std::uint32_t inStackPosition = 0;        // In-Stack Position Number (0020,9057)
    std::uint32_t temporalPositionIndex = 0;  // Temporal Position Index (0020,9128)
    std::array<std::uint32_t, kKeptDimensionIndexValues> dimensionIndexValues{};  // (0020,9157)
    std::uint8_t dimensionIndexCount = 0;  // how many of them the file gave, up to 4
    std::uint8_t present = 0;              // kStackId | kInStackPosition | ...

    bool has(std::uint8_t bit) const { return (present & bit) != 0; }
    friend bool operator==(const FrameContent&, const FrameContent&) = default;
};

// Why a file of several images was left one slice (the first image's), where it was.
enum class UnlistedFrames : std::uint8_t {
    kNone,
    kCompressed,      // its frames are compressed fragments
    kNoPositions,     // no functional groups, and no Image Position with a spacing to step by
    kGroupsMismatch,  // its Per-frame Functional Groups do not give one item per frame
    kMosaicNoCount,   // a mosaic that does not say how many images it tiles
    kMosaicTooSmall,  // a mosaic that cannot hold as many tiles as it says
    kFewerStored,     // its pixel data hold fewer whole frames than it says it has
};

}  // namespace pelorin
