#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pelorin {

// An output file that cannot be created, written or closed. `reason` is the system's text for
// the cause (for example "No space left on device").
class OutputWriteError : public std::runtime_error {
  public:
    OutputWriteError(std::filesystem::path file, std::string reason)
        : std::runtime_error("cannot write " + file.string() + ": " + reason),
          file_(std::move(file)),
          reason_(std::move(reason)) {}
    const std::filesystem::path& file() const { return file_; }
    const std::string& reason() const { return reason_; }

  private:
    std::filesystem::path file_;
    std::string reason_;
};

}  // namespace pelorin
