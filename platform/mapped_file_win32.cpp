#include "platform/mapped_file.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include <io.h>
#include <windows.h>

namespace pelorin {

MappedFile::MappedFile(const InputFile& file) {
    if (!file.isOpen() || file.stream_ == nullptr) {
        return;
    }
    const auto handle =
        reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(static_cast<std::FILE*>(file.stream_))));
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size) || size.QuadPart <= 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > std::numeric_limits<SIZE_T>::max()) {
        return;
    }
    // A section of the file's size now, read only; the view holds it until it is unmapped.
    HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
        return;
    }
    void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size.QuadPart));
    if (data == nullptr) {
        CloseHandle(mapping);
        return;
    }
    data_ = data;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    mapping_ = mapping;
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        UnmapViewOfFile(data_);
        CloseHandle(static_cast<HANDLE>(mapping_));
    }
}

}  // namespace pelorin
