#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// Puts the planes of a frame stored plane by plane (all first samples, then all second ones...)
// pixel by pixel, as Planar Configuration 0 orders them. `samples` samples a pixel of
// `sampleBytes` bytes each.
void interleavePlanes(std::string& bytes, std::uint16_t samples, std::uint64_t sampleBytes);

// The full-range YCbCr interpretations, which ybrFullToRgb turns into RGB.
inline bool isYbrFull(const std::string& photometric) {
    return photometric == "YBR_FULL" || photometric == "YBR_FULL_422";
}

// Turns interleaved 8-bit full-range YCbCr (YBR_FULL, and YBR_FULL_422 once upsampled) into RGB
// by the formula of the DICOM standard (PS3.3 C.7.6.3.1.2), rounded to the nearest integer and
// clamped to 0 to 255.
void ybrFullToRgb(std::string& bytes);

// Sign-extends every sample of `sampleBytes` (2 or 4) bytes, little-endian, from its
// `bitsStored` low bits, where a codec left the bits above them clear: a signed sample is then
// what an uncompressed file of those bits holds.
void signExtend(std::string& bytes, std::uint64_t sampleBytes, std::uint16_t bitsStored);

}  // namespace pelorin
