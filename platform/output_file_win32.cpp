/*
 * Writes output files through C runtime streams, which buffer small writes. A file created as new
 * starts as a Windows handle and is wrapped twice, first in a runtime descriptor and then in a
 * FILE*, and each layer takes over closing the one below. bytesWritten_ therefore counts bytes
 * accepted by the stream, some of which may not have reached the disk until a flush or close.
 * acceptsWritesAt_ is not set here, so callers that ask are sent to plain appending.
 */
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/output_file.h"
#include "platform/output_write_error.h"
#include "platform/system_error_text.h"
#include "platform/windows_error_text.h"

namespace pelorin {

namespace {

// handle_ is a void* so that the shared header needs no <cstdio>; each use of the stream goes
// through this cast.
std::FILE* fileOf(void* handle) {
    return static_cast<std::FILE*>(handle);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    // The wide name keeps every character of the output base, whatever the user's code page.
    handle_ = _wfopen(path_.c_str(), L"wb");
    if (handle_ == nullptr) {
        throw OutputWriteError(path_, systemErrorText(errno));
    }
}

std::unique_ptr<OutputFile> OutputFile::createNew(std::filesystem::path path) {
    // CREATE_NEW fails where anything has the name, a link too; the flag keeps a link from
    // being followed all the same.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read at once, since a later system call may replace the thread's last error.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            return nullptr;
        }
        throw OutputWriteError(path, windowsErrorText(error));
    }
    // `path` is moved only here, after the error branch above has had its use of it.
    return adopt(std::move(path), reinterpret_cast<std::intptr_t>(handle));
}

std::unique_ptr<OutputFile> OutputFile::adopt(std::filesystem::path path, std::intptr_t native) {
    std::unique_ptr<OutputFile> file(new OutputFile(std::move(path), Unopened{}));
    const int descriptor = _open_osfhandle(native, _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        // Until _open_osfhandle succeeds the handle is still ours to close. Once it has succeeded,
        // closing the descriptor closes the handle too, so the branch below calls _close alone.
        CloseHandle(reinterpret_cast<HANDLE>(native));
        throw OutputWriteError(file->path_, systemErrorText(errno));
    }
    file->handle_ = _fdopen(descriptor, "wb");
    if (file->handle_ == nullptr) {
        // Kept because _close may overwrite errno before the message is made.
        const int error = errno;
        _close(descriptor);
        throw OutputWriteError(file->path_, systemErrorText(error));
    }
    return file;
}

OutputFile::~OutputFile() {
    if (handle_ != nullptr) {
        std::fclose(fileOf(handle_));
    }
}

void OutputFile::write(const char* bytes, std::uint64_t count) {
    while (count > 0) {
        const auto chunk = static_cast<std::size_t>(count < kLargestWrite ? count : kLargestWrite);
        const std::size_t written = std::fwrite(bytes, 1, chunk, fileOf(handle_));
        // Added before the check, so a short write still counts the bytes the stream took. Unlike
        // a POSIX write, fwrite returns less than asked only on an error, so there is no retry.
        bytesWritten_ += written;
        if (written != chunk) {
            throw OutputWriteError(path_, systemErrorText(errno != 0 ? errno : ENOSPC));
        }
        bytes += written;
        count -= written;
    }
}

// The stream gathers small writes itself.
void OutputFile::writeParts(std::span<const std::span<const char>> parts) {
    for (const std::span<const char> part : parts) {
        write(part.data(), part.size());
    }
}

// The stream has one position, so this serves one thread only; the writers never ask for it here,
// as acceptsWritesAt() stays false.
void OutputFile::writeAt(std::uint64_t offset, const char* bytes, std::uint64_t count,
                         std::uint64_t& written) const {
    std::FILE* file = fileOf(handle_);
    // Set before the seek, so that a failed seek reports no bytes written.
    written = 0;
    if (_fseeki64(file, static_cast<long long>(offset), SEEK_SET) != 0) {
        throw OutputWriteError(path_, systemErrorText(errno));
    }
    written = std::fwrite(bytes, 1, static_cast<std::size_t>(count), file);
    if (written != count) {
        throw OutputWriteError(path_, systemErrorText(errno != 0 ? errno : ENOSPC));
    }
}

// Nothing is set aside here; blocks are found as the writes need them.
void OutputFile::reserve(std::uint64_t, std::uint64_t) noexcept {}

// The seek also flushes what the stream still buffers, so earlier bytes land at their old place
// before appending goes on from `size`.
void OutputFile::continueAt(std::uint64_t size) {
    if (_fseeki64(fileOf(handle_), static_cast<long long>(size), SEEK_SET) != 0) {
        throw OutputWriteError(path_, systemErrorText(errno));
    }
    bytesWritten_ = size;
}

void OutputFile::cutTo(std::uint64_t size) noexcept {
    std::FILE* file = fileOf(handle_);
    // The order matters: bytes still buffered would otherwise be written after the cut and
    // lengthen the file again. _chsize_s works on the descriptor beneath the stream, so the
    // stream's own position is then set to the new end. If a step fails, the later ones are
    // skipped and bytesWritten_ stays as it was.
    if (std::fflush(file) == 0 && _chsize_s(_fileno(file), static_cast<long long>(size)) == 0 &&
        _fseeki64(file, static_cast<long long>(size), SEEK_SET) == 0) {
        bytesWritten_ = size;
    }
}

void OutputFile::close() {
    std::FILE* file = fileOf(handle_);
    // Cleared first because fclose ends the stream even when it fails; the destructor must not
    // close it a second time.
    handle_ = nullptr;
    // fclose flushes what the runtime still buffers: a full disk often shows only here.
    if (std::fclose(file) != 0) {
        throw OutputWriteError(path_, systemErrorText(errno != 0 ? errno : ENOSPC));
    }
}

}  // namespace pelorin
