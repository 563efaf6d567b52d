/*
 * Maps a byte range of an open file by widening it down to a page boundary and pointing data_ past
 * the extra bytes. The fields are set only after mmap succeeds, so an earlier return leaves the
 * map not open. The destructor unmaps the widened view, not just the range asked for.
 */
#include "platform/mapped_file.h"

#include <cstdint>
#include <limits>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin {

MappedFile::MappedFile(const InputFile& file, std::uint64_t offset, std::uint64_t length) {
    struct stat info {};
    // Subtracting after the offset test keeps the length test from wrapping, as offset + length
    // could.
    if (!file.isOpen() || length == 0 || ::fstat(file.descriptor_, &info) != 0 ||
        info.st_size < 0 || offset > static_cast<std::uint64_t>(info.st_size) ||
        length > static_cast<std::uint64_t>(info.st_size) - offset) {
        return;
    }
    // A map starts on a page.
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t pageBytes = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
    // With 4096-byte pages, offset 10000 gives start 8192 and lead 1808.
    const std::uint64_t start = offset / pageBytes * pageBytes;
    const std::uint64_t lead = offset - start;
    if (length > std::numeric_limits<std::size_t>::max() - lead ||
        start > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return;
    }
    const auto viewBytes = static_cast<std::size_t>(lead + length);
    void* view = ::mmap(nullptr, viewBytes, PROT_READ, MAP_SHARED, file.descriptor_,
                        static_cast<off_t>(start));
    if (view == MAP_FAILED) {
        return;
    }
    view_ = view;
    viewBytes_ = viewBytes;
    data_ = static_cast<const char*>(view) + lead;
    size_ = length;
}

MappedFile::~MappedFile() {
    if (view_ != nullptr) {
        ::munmap(view_, viewBytes_);
    }
}

}  // namespace pelorin
