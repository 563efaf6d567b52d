/*
 * Maps a range of an open file through a section object, widened down to an allocation boundary,
 * with data_ pointing past the extra bytes. The fields are set only once both section and view
 * exist, so a failure leaves the map not open. The destructor releases both, taking view_ as the
 * sign that they exist.
 */
#include "platform/mapped_file.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include <io.h>
#include <windows.h>

namespace pelorin {

MappedFile::MappedFile(const InputFile& file, std::uint64_t offset, std::uint64_t length) {
    if (!file.isOpen() || file.stream_ == nullptr || length == 0) {
        return;
    }
    const auto handle =
        reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(static_cast<std::FILE*>(file.stream_))));
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
        offset > static_cast<std::uint64_t>(size.QuadPart) ||
        length > static_cast<std::uint64_t>(size.QuadPart) - offset) {
        return;
    }
    // A view starts on a boundary of the system's allocation granularity (64 KiB).
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::uint64_t granularity =
        system.dwAllocationGranularity > 0 ? system.dwAllocationGranularity : 65536;
    // With 65536-byte granularity, offset 100000 gives start 65536 and lead 34464.
    const std::uint64_t start = offset / granularity * granularity;
    const std::uint64_t lead = offset - start;
    if (length > std::numeric_limits<SIZE_T>::max() - lead) {
        return;
    }
    const auto viewBytes = static_cast<SIZE_T>(lead + length);
    // A section of the whole file as it is now, read only; the view holds it until it goes.
    HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
        return;
    }
    // The start goes in as two 32-bit halves, high first: 0x100010000 passes 1 and 0x10000.
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                               static_cast<DWORD>(start & 0xffffffffu), viewBytes);
    if (view == nullptr) {
        // The destructor skips the section while view_ is null, so it must be closed here.
        CloseHandle(mapping);
        return;
    }
    view_ = view;
    viewBytes_ = viewBytes;
    mapping_ = mapping;
    data_ = static_cast<const char*>(view) + lead;
    size_ = length;
}

MappedFile::~MappedFile() {
    if (view_ != nullptr) {
        UnmapViewOfFile(view_);
        CloseHandle(static_cast<HANDLE>(mapping_));
    }
}

}  // namespace pelorin
