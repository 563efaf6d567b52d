#include "platform/mapped_file.h"

#include <cstdint>
#include <limits>

#include <sys/mman.h>
#include <sys/stat.h>

namespace pelorin {

MappedFile::MappedFile(const InputFile& file) {
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.descriptor_, &info) != 0 || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max()) {
        return;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file.descriptor_, 0);
    if (data == MAP_FAILED) {
        return;
    }
    data_ = data;
    size_ = size;
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        ::munmap(data_, static_cast<std::size_t>(size_));
    }
}

}  // namespace pelorin
