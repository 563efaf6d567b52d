#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pelorin {

// Memory that holds one whole file as it was read when its header was parsed, so that its pixel
// data is taken from here instead of being read from the file a second time.
class FileBytes {
  public:
    FileBytes(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }
    // The file's bytes: as many as it held when it was read.
    std::size_t size() const { return size_; }
    void setSize(std::size_t size) { size_ = size < capacity_ ? size : capacity_; }

  private:
    char* data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// The memory for a whole file of `size` bytes, or none where there is no room for it (or the
// file is too large to be kept): the file is then read as it would be without.
using FileBytesSource = std::function<std::shared_ptr<FileBytes>(std::uint64_t size)>;

}  // namespace pelorin
