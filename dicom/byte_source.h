#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/input_file.h"

namespace pelorin {

// Random-access bytes that the element walk reads: a file, or bytes in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to n bytes from `offset`; fewer only where the source ends or fails.
    virtual std::size_t readAt(std::uint64_t offset, char* dst, std::size_t n) = 0;
    // Every byte of the source, where it lies in memory that does not change while the source
    // lives; else null.
    virtual const char* bytesInMemory() const { return nullptr; }
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, char* dst, std::size_t n) override;
    const char* bytesInMemory() const override { return bytes_.data(); }

  private:
    std::string_view bytes_;
};

// Serves the walk's many small reads from one window of the file, so that a header costs one or
// a few reads of the file however many elements it holds. A typical header (a few hundred bytes
// to a few kilobytes) fits one page-sized window; a larger window would mostly copy pixel bytes
// that the walk never looks at, for every file of a folder.
class FileSource final : public ByteSource {
  public:
    explicit FileSource(InputFile& file, std::size_t windowBytes = 4 * 1024);
    std::uint64_t size() const override { return file_.size(); }
    std::size_t readAt(std::uint64_t offset, char* dst, std::size_t n) override;

  private:
    InputFile& file_;
    std::unique_ptr<char[]> window_;  // left uninitialised: only bytes read into it are used
    std::size_t windowBytes_;
    std::uint64_t windowOffset_ = 0;
    std::size_t windowFill_ = 0;
};

}  // namespace pelorin
