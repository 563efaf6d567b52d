#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "dicom/slice_origin.h"
#include "platform/output_write_error.h"

namespace pelorin {

// A slice file that can no longer be read while a writer copies it (removed, shrunk, replaced
// by a folder), with why where more is known ("a link leads out of the tree"). The conversion
// stops at that slice.
class SliceReadError : public std::runtime_error {
  public:
    explicit SliceReadError(std::filesystem::path file, std::string detail = {})
        : std::runtime_error("cannot read slice " + file.string()),
          file_(std::move(file)),
          detail_(std::move(detail)) {}
    const std::filesystem::path& file() const { return file_; }
    const std::string& detail() const { return detail_; }

  private:
    std::filesystem::path file_;
    std::string detail_;
};

// A slice file that is no longer the file its claim describes (another size or last write):
// its bytes are not taken for the slice's.
class SliceChangedError : public SliceReadError {
  public:
    SliceChangedError(std::filesystem::path file, SliceClaim claim)
        : SliceReadError(std::move(file)), claim_(claim) {}
    SliceClaim claim() const { return claim_; }

  private:
    SliceClaim claim_;
};

// A gap-filled volume whose gaps would take more fill blocks than it may hold (mostFillBlocks):
// nothing is written.
class FillLimitError : public std::runtime_error {
  public:
    FillLimitError(std::uint64_t blocks, std::uint64_t most)
        : std::runtime_error("the gaps would take " + std::to_string(blocks) +
                             " fill blocks, more than " + std::to_string(most)),
          blocks_(blocks),
          most_(most) {}
    std::uint64_t blocks() const { return blocks_; }
    std::uint64_t most() const { return most_; }

  private:
    std::uint64_t blocks_;
    std::uint64_t most_;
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

// What keeps a series from being written as modality values.
enum class RescaleObstacle {
    SamplesPerPixel,  // the slice of `file` has `count` samples per pixel, not one
    SampleWidth,      // the series' samples are `count` bytes wide, not 1 to 4
    UnusableFactor,   // the slice of `file` has a Rescale Slope or Intercept that is no finite
                      // number
    ValueRange,       // the rounded modality values span `smallest` to `largest`, beyond 16 bits
};

struct RescaleProblem {
    RescaleObstacle obstacle = RescaleObstacle::ValueRange;
    std::filesystem::path file = {};
    std::uint32_t count = 0;
    double smallest = 0.0;
    double largest = 0.0;
};

// A series that a conversion asked to rescale cannot be: found before anything is written.
class RescaleRefusal : public std::runtime_error {
  public:
    explicit RescaleRefusal(RescaleProblem problem)
        : std::runtime_error("cannot rescale"), problem_(std::move(problem)) {}
    const RescaleProblem& problem() const { return problem_; }

  private:
    RescaleProblem problem_;
};

}  // namespace pelorin
