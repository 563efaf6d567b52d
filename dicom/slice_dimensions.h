#pragma once

#include <array>
#include <cstdint>

namespace pelorin {

// What a slice's header says of the volume it belongs to, where a series covers its positions
// several times (time points, echoes, diffusion directions): the attributes scanners set per
// volume, each with a bit of its own in `present`. Kept compactly, as a batch keeps one per
// slice of a whole archive.
struct SliceDimensions {
    static constexpr std::uint8_t kTemporalPositionIdentifier = 1;  // (0020,0100)
    static constexpr std::uint8_t kAcquisitionNumber = 2;           // (0020,0012)
    static constexpr std::uint8_t kEchoNumber = 4;                  // (0018,0086)
    static constexpr std::uint8_t kBValue = 8;                      // (0018,9087)
    static constexpr std::uint8_t kGradientOrientation = 16;        // (0018,9089)
    static constexpr std::uint8_t kTriggerTime = 32;                // (0018,1060), (0020,9153)
    static constexpr std::uint8_t kTemporalResolution = 64;         // (0020,0110)
    // Every bit above, the highest a stored `present` may hold.
    static constexpr std::uint8_t kAll = 127;
    // A gradient orientation's parts are kept as whole numbers of this many parts of one: two
    // directions closer than that are one.
    static constexpr double kOrientationParts = 30000.0;

    std::int32_t temporalPositionIdentifier = 0;
    std::int32_t acquisitionNumber = 0;
    float bValue = 0.0f;                                // s/mm^2
    float triggerTime = 0.0f;                           // ms
    float temporalResolution = 0.0f;                    // ms between temporal positions
    std::array<std::int16_t, 3> gradientOrientation{};  // x kOrientationParts
    std::int16_t echoNumber = 0;
    std::uint8_t present = 0;

    bool has(std::uint8_t bit) const { return (present & bit) != 0; }
    friend bool operator==(const SliceDimensions&, const SliceDimensions&) = default;
};

// `under` with every value that `over` gives taken from it.
SliceDimensions overlaidDimensions(const SliceDimensions& over, const SliceDimensions& under);

}  // namespace pelorin
