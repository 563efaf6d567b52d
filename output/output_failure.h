#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/output_write_error.h"

namespace pelorin {

// A slice file that can no longer be read while a writer copies it (removed, shrunk, replaced
// by a folder). The conversion stops at that slice.
class SliceReadError : public std::runtime_error {
  public:
    explicit SliceReadError(std::filesystem::path file)
        : std::runtime_error("cannot read slice " + file.string()), file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

// A writer's scratch buffer could not be allocated.
class ScratchMemoryError : public std::runtime_error {
  public:
    explicit ScratchMemoryError(std::uint64_t bytes)
        : std::runtime_error("cannot allocate " + std::to_string(bytes) + " bytes of scratch"),
          bytes_(bytes) {}
    std::uint64_t bytes() const { return bytes_; }

  private:
    std::uint64_t bytes_;
};

}  // namespace pelorin
