#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "output/written_file_fields.h"

namespace pelorin {

// A NIfTI-1 single file (.nii): the 348-byte header, four bytes that announce no extension, zero
// bytes up to the samples' offset (vox_offset), then the volume's samples as a .vol holds them.
// The offset is a page, so that the blocks after it start at the same places in the file's pages
// as in a .vol: the writers then write whole pages, not halves of two.
inline constexpr std::size_t kNiftiHeaderBytes = 4096;

// What the header says the stored samples mean: value = sample x slope + intercept.
struct NiftiScaling {
    double slope = 1.0;
    double intercept = 0.0;
};

// Why NIfTI cannot describe the samples ("3 bytes per sample"), or nothing when it can: one
// sample per pixel of 1, 2 or 4 bytes, or three 8-bit samples pixel by pixel (RGB24).
std::optional<std::string> niftiUnsupportedSamples(const SampleType& samples);

// The most columns, rows or blocks a NIfTI-1 header can give (its sizes are 16-bit).
inline constexpr std::uint64_t kNiftiLargestSize = 32767;

// The header of `volume` (a .vol's description: size, samples, pitches, placement), placed in
// NIfTI's right-anterior-superior space: DICOM's left-posterior-superior x and y turned. The
// sform holds the placement exactly (a sheared grid too), the qform its nearest rotation with
// the slice pitch along the slice normal; both are coded as scanner coordinates, in mm.
// `description` fills descrip (cut to 79 bytes). Only for samples NIfTI describes.
std::array<char, kNiftiHeaderBytes> niftiHeader(const WrittenFile& volume,
                                                const NiftiScaling& scaling,
                                                std::string_view description);

}  // namespace pelorin
