#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "dicom/slice_header.h"

namespace pelorin::test {

// A slice record filled by hand, whose file holds a few header bytes and then `pixels`, as
// if the reader had parsed it.
std::unique_ptr<SliceHeader> handSlice(const std::filesystem::path& file, const std::string& pixels,
                                       std::uint16_t rows, std::uint16_t columns,
                                       std::uint16_t bytesPerPixel);

// Samples of `width` bytes, little-endian two's complement.
std::string samplesOf(unsigned width, std::initializer_list<std::int64_t> values);

}  // namespace pelorin::test
