/*
 * Writes output files straight through POSIX descriptors, with no buffer of its own. A file is
 * opened in one of three ways, which differ in how they treat an existing name and in how
 * acceptsWritesAt_ is decided. Appending moves the descriptor's position and adds to
 * bytesWritten_; writing at offsets touches neither, so continueAt must set both before appending
 * resumes. The write loops share one pattern: a call interrupted by a signal is repeated, a short
 * one goes on from the first byte it did not move, and one that fails or moves nothing throws.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/output_file.h"
#include "platform/output_write_error.h"
#include "platform/system_error_text.h"

namespace pelorin {

namespace {

// On failure the result is negative and errno is still that of the last open, so a caller must
// read errno before it makes another call.
int openRetrying(const std::filesystem::path& path, int flags) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Pipes, terminals and devices have no offsets to write at; they take their bytes in order.
bool isRegularFile(int descriptor) {
    // If fstat fails, the file counts as not regular, which only keeps writes at offsets switched
    // off.
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    descriptor_ = openRetrying(path_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (descriptor_ < 0) {
        throw OutputWriteError(path_, systemErrorText(errno));
    }
    acceptsWritesAt_ = isRegularFile(descriptor_);
}

std::unique_ptr<OutputFile> OutputFile::createNew(std::filesystem::path path) {
    // The object exists before the file is opened, so the descriptor has an owner from the start.
    // Until then descriptor_ is -1 and the destructor closes nothing.
    std::unique_ptr<OutputFile> file(new OutputFile(std::move(path), Unopened{}));
    file->descriptor_ =
        openRetrying(file->path_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
    if (file->descriptor_ < 0) {
        if (errno == EEXIST) {
            return nullptr;
        }
        throw OutputWriteError(file->path_, systemErrorText(errno));
    }
    // With O_EXCL a successful open has just created the file, and open creates regular files
    // only, so no fstat is needed.
    file->acceptsWritesAt_ = true;
    return file;
}

std::unique_ptr<OutputFile> OutputFile::adopt(std::filesystem::path path, std::intptr_t native) {
    std::unique_ptr<OutputFile> file(new OutputFile(std::move(path), Unopened{}));
    file->descriptor_ = static_cast<int>(native);
    // Not checked here: the caller must hand over a regular file, as OutputTree::createNew does
    // with one it has just created.
    file->acceptsWritesAt_ = true;
    return file;
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

void OutputFile::write(const char* bytes, std::uint64_t count) {
    while (count > 0) {
        const auto chunk = static_cast<std::size_t>(count < kLargestWrite ? count : kLargestWrite);
        const ssize_t written = ::write(descriptor_, bytes, chunk);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that moves nothing without an error has hit the end of the medium.
            throw OutputWriteError(path_, systemErrorText(written < 0 ? errno : ENOSPC));
        }
        bytes += written;
        count -= static_cast<std::uint64_t>(written);
        // Counted after each call, so when a later round throws, the total still includes what the
        // earlier rounds moved.
        bytesWritten_ += static_cast<std::uint64_t>(written);
    }
}

void OutputFile::writeParts(std::span<const std::span<const char>> parts) {
    // One writev for as many parts as it takes; a write that moves only some of them goes on
    // from the first byte it did not move.
    constexpr std::size_t kMostParts = 64;
    std::size_t next = 0;
    std::size_t skip = 0;  // bytes of parts[next] already written
    for (;;) {
        // After this loop parts[next] has at least one unwritten byte, so a writev that returns 0
        // cannot be the result of an empty request.
        while (next < parts.size() && parts[next].size() == skip) {
            ++next;  // an empty part, or one written whole
            skip = 0;
        }
        if (next == parts.size()) {
            return;
        }
        std::array<iovec, kMostParts> vectors{};
        std::size_t count = 0;
        std::uint64_t wanted = 0;
        for (std::size_t i = next; i < parts.size() && count < kMostParts; ++i) {
            const std::size_t from = i == next ? skip : 0;
            const std::uint64_t left = parts[i].size() - from;
            // `wanted` never exceeds kLargestWrite, so the subtraction cannot wrap. A part that
            // does not fit whole waits for the next round.
            if (left > kLargestWrite - wanted) {
                break;
            }
            vectors[count++] = {const_cast<char*>(parts[i].data() + from), left};
            wanted += left;
        }
        if (count == 0) {
            // A part larger than one write can move: written alone.
            write(parts[next].data() + skip, parts[next].size() - skip);
            // write() has already added these bytes to bytesWritten_; marking the part as done
            // lets the loop at the top step past it.
            skip = parts[next].size();
            continue;
        }
        const ssize_t written = ::writev(descriptor_, vectors.data(), static_cast<int>(count));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw OutputWriteError(path_, systemErrorText(written < 0 ? errno : ENOSPC));
        }
        bytesWritten_ += static_cast<std::uint64_t>(written);
        auto moved = static_cast<std::uint64_t>(written);
        // Turns the byte count into a new position. With parts of 5, 0 and 7 bytes and 8 moved, 5
        // finish the first part, the empty one is stepped over, and 3 go to the last, leaving next
        // = 2 and skip = 3.
        while (moved > 0) {
            const std::uint64_t step = std::min<std::uint64_t>(moved, parts[next].size() - skip);
            moved -= step;
            skip += static_cast<std::size_t>(step);
            if (skip == parts[next].size() && moved > 0) {
                ++next;
                skip = 0;
            }
        }
    }
}

void OutputFile::writeAt(std::uint64_t offset, const char* bytes, std::uint64_t count,
                         std::uint64_t& written) const {
    written = 0;
    while (written < count) {
        const std::uint64_t left = count - written;
        const auto chunk = static_cast<std::size_t>(left < kLargestWrite ? left : kLargestWrite);
        const ssize_t moved =
            ::pwrite(descriptor_, bytes + written, chunk, static_cast<off_t>(offset + written));
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            throw OutputWriteError(path_, systemErrorText(moved < 0 ? errno : ENOSPC));
        }
        // The bytes from `offset` up to offset + written are in the file without a gap, which is
        // what the caller may rely on after a throw.
        written += static_cast<std::uint64_t>(moved);
    }
}

void OutputFile::reserve(std::uint64_t offset, std::uint64_t count) noexcept {
#ifdef __linux__
    // fallocate rejects a length of zero. Its result is dropped because setting blocks aside is
    // only a help to later writes.
    if (count > 0) {
        ::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                    static_cast<off_t>(count));
    }
#else
    static_cast<void>(offset);
    static_cast<void>(count);
#endif
}

// pwrite does not move the descriptor's position, so it is set here. bytesWritten_ is replaced,
// not added to, because `size` already includes the bytes written at offsets.
void OutputFile::continueAt(std::uint64_t size) {
    if (::lseek(descriptor_, static_cast<off_t>(size), SEEK_SET) < 0) {
        throw OutputWriteError(path_, systemErrorText(errno));
    }
    bytesWritten_ = size;
}

void OutputFile::cutTo(std::uint64_t size) noexcept {
    // ftruncate leaves the position where it was; without the seek, a later append would start
    // past the new end and leave a gap of zeros. The count changes only when both steps succeed.
    if (::ftruncate(descriptor_, static_cast<off_t>(size)) == 0 &&
        ::lseek(descriptor_, static_cast<off_t>(size), SEEK_SET) >= 0) {
        bytesWritten_ = size;
    }
}

void OutputFile::close() {
    const int descriptor = descriptor_;
    // Cleared before the call, so that the destructor does not close the same number again when
    // this throws; by then it could belong to another open file.
    descriptor_ = -1;
    // Linux releases the descriptor even when close fails, so it is never retried; a failure here
    // (a delayed write error of a network file system) still means the bytes may be lost.
    if (::close(descriptor) != 0) {
        throw OutputWriteError(path_, systemErrorText(errno));
    }
}

}  // namespace pelorin
