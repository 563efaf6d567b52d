#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dicom/slice_dimensions.h"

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

// What one image of a file of several has that the image of a single-frame file has not, and
// the dimensions that a slice of either may have (which most CT slices are without).
struct FrameFields {
    FrameContent frame;
    // Bytes from the start of one row of the image to the next in the file: a tile of a mosaic,
    // whose rows lie between those of the tiles beside it. 0 where the rows follow each other.
    std::uint32_t rowStride = 0;
    SliceDimensions dimensions;
    // Whether the fields are those of an image of a file of several (whatever its dimensions).
    bool isFrame() const { return frame != FrameContent{} || rowStride != 0; }
    friend bool operator==(const FrameFields&, const FrameFields&) = default;
};

// A slice's FrameFields, kept apart where it has any, so that the slices of single-frame files
// without dimensions, the many, do without their bytes: a value like any other field (copied
// whole, equal where the fields are), none where all are as for a single-frame file.
class FramePart {
  public:
    FramePart() = default;
    FramePart(const FramePart& other)
        : fields_(other.fields_ ? std::make_unique<FrameFields>(*other.fields_) : nullptr) {}
    FramePart& operator=(const FramePart& other) {
        if (this != &other) {
            fields_ = other.fields_ ? std::make_unique<FrameFields>(*other.fields_) : nullptr;
        }
        return *this;
    }
    FramePart(FramePart&&) noexcept = default;
    FramePart& operator=(FramePart&&) noexcept = default;
    ~FramePart() = default;

    bool has() const { return fields_ != nullptr; }
    // The fields, those of a single-frame file where there are none.
    const FrameFields& get() const {
        static const FrameFields kNone;
        return fields_ ? *fields_ : kNone;
    }
    // The fields to change, made where there were none.
    FrameFields& set() {
        if (!fields_) {
            fields_ = std::make_unique<FrameFields>();
        }
        return *fields_;
    }
    friend bool operator==(const FramePart& a, const FramePart& b) { return a.get() == b.get(); }

  private:
    std::unique_ptr<FrameFields> fields_;
};

// Why a file of several images was left one slice (the first image's), where it was.
enum class UnlistedFrames : std::uint8_t {
    kNone,
    kCompressed,        // its frames are compressed fragments (no longer given: they are listed)
    kNoPositions,       // no functional groups, and no Image Position with a spacing to step by
    kGroupsMismatch,    // its Per-frame Functional Groups do not give one item per frame
    kMosaicNoCount,     // a mosaic that does not say how many images it tiles
    kMosaicTooSmall,    // a mosaic that cannot hold as many tiles as it says
    kFewerStored,       // its pixel data hold fewer whole frames than it says it has
    kMosaicCompressed,  // a mosaic whose tiles are compressed together, not cut here
};

}  // namespace pelorin
