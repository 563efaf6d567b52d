#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/input_file.h"

namespace pelorin {

// Bytes of an open file mapped read-only into memory, so that they are read where the system's
// cache holds them, without copying; unmapped when the object goes. The map does not keep
// `file` open: it may be closed once the map is made.
class MappedFile {
  public:
    // Maps bytes [offset, offset + length) of `file`, which must lie inside the file as it is
    // now; where they do not, where length is 0 or the system cannot map them, the map is not
    // open.
    MappedFile(const InputFile& file, std::uint64_t offset, std::uint64_t length);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isOpen() const { return data_ != nullptr; }
    // The byte at `offset` of the file.
    const char* data() const { return data_; }
    std::uint64_t size() const { return size_; }

  private:
    const char* data_ = nullptr;
    std::uint64_t size_ = 0;
    // The system's view, from the boundary at or before `offset` that it maps from.
    void* view_ = nullptr;
    std::size_t viewBytes_ = 0;
    [[maybe_unused]] void* mapping_ = nullptr;  // the section object on Windows
};

}  // namespace pelorin
