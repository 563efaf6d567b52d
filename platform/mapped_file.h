#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/input_file.h"

namespace pelorin {

// The bytes of an open file mapped read-only into memory, so that they are read where the
// system's cache holds them, without copying; unmapped when the object goes. The map does not
// keep `file` open: it may be closed once the map is made.
class MappedFile {
  public:
    // Maps the whole of `file`, of the size it has now. An empty file, or one that cannot be
    // mapped, gives a map that is not open.
    explicit MappedFile(const InputFile& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isOpen() const { return data_ != nullptr; }
    const char* data() const { return static_cast<const char*>(data_); }
    std::uint64_t size() const { return size_; }

  private:
    void* data_ = nullptr;
    std::uint64_t size_ = 0;
    [[maybe_unused]] void* mapping_ = nullptr;  // the section object on Windows
};

}  // namespace pelorin
