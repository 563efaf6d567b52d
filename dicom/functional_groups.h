#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dicom/element_stream.h"
#include "dicom/element_walk.h"
#include "dicom/frame_content.h"
#include "dicom/slice_dimensions.h"

namespace pelorin {

class SliceHeader;

// What one item of the functional groups gives: a frame's own values (Per-frame Functional
// Groups Sequence (5200,9230)), or those of every frame (Shared Functional Groups Sequence
// (5200,9229)). Read from the macros Plane Position (0020,9113), Plane Orientation (0020,9116),
// Pixel Measures (0028,9110), Pixel Value Transformation (0028,9145), Frame Content (0020,9111),
// MR Diffusion (0018,9117: its b-value, and the orientation of its Diffusion Gradient Direction
// Sequence (0018,9076)) and Cardiac Synchronization (0018,9118: its Nominal Cardiac Trigger
// Delay Time (0020,9153) as the trigger time).
struct FrameGroupValues {
    // Which values the item gave.
    static constexpr std::uint16_t kImagePosition = 1;
    static constexpr std::uint16_t kImageOrientation = 2;
    static constexpr std::uint16_t kPixelSpacing = 4;
    static constexpr std::uint16_t kSliceThickness = 8;
    static constexpr std::uint16_t kSpacingBetweenSlices = 16;
    static constexpr std::uint16_t kRescaleIntercept = 32;
    static constexpr std::uint16_t kRescaleSlope = 64;
    static constexpr std::uint16_t kFrameContent = 128;
    static constexpr std::uint16_t kDimensions = 256;  // those of `dimensions` it gave

    std::array<double, 3> imagePosition{};
    std::array<double, 6> imageOrientation{};
    std::array<double, 2> pixelSpacing{};
    double sliceThickness = 0.0;
    double spacingBetweenSlices = 0.0;
    double rescaleIntercept = 0.0;
    double rescaleSlope = 0.0;
    FrameContent content;  // its frame number left 0
    SliceDimensions dimensions;
    std::uint16_t present = 0;

    bool has(std::uint16_t bit) const { return (present & bit) != 0; }
};

// A file's functional groups as the walk read them.
struct FunctionalGroups {
    bool hasShared = false;
    bool hasPerFrame = false;
    // The per-frame sequence held more items than the file has frames; those past them are not
    // kept.
    bool hasExtraItems = false;
    FrameGroupValues shared;
    std::vector<FrameGroupValues> perFrame;  // one per item, up to the file's Number of Frames
};

enum class FunctionalGroupsKind : std::uint8_t { kShared, kPerFrame };

// The kind of a top-level tag that holds functional groups; none for any other tag.
std::optional<FunctionalGroupsKind> functionalGroupsOf(std::uint32_t tag);

// Reads the value of a functional groups sequence whose header the walk read into the record's
// groups: items of defined or undefined length, bounded as every value of the walk (a length
// must lie inside the file and inside what holds it; nesting ends at kMaxSequenceDepth).
// Elements of no macro above are skipped. Throws ElementFailure.
void readFunctionalGroups(FunctionalGroupsKind kind, const ElementHeader& header,
                          ElementStream& stream, SliceHeader& record);

}  // namespace pelorin
