#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// What the header says one frame holds, as an uncompressed file of it would store it.
struct FrameLayout {
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::uint16_t bitsAllocated = 0;
    std::uint16_t bitsStored = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t pixelRepresentation = 0;
    std::uint16_t planarConfiguration = 0;
    std::string photometricInterpretation;  // without padding

    std::uint64_t bytesPerSample() const { return (std::uint64_t{bitsAllocated} + 7) / 8; }
    std::uint64_t frameBytes() const {
        return std::uint64_t{rows} * columns * bytesPerSample() * samplesPerPixel;
    }
};

// One frame decoded: exactly frameBytes() bytes, little-endian samples, colour interleaved
// pixel by pixel, and the Photometric Interpretation they are in.
struct DecodedFrame {
    std::string bytes;
    std::string photometricInterpretation;
};

}  // namespace pelorin
