#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "output/output_failure.h"
#include "output/output_file.h"

namespace pelorin {

namespace {

// write(2) moves at most about 2 GiB per call on Linux; stay well below.
constexpr std::uint64_t kLargestWrite = std::uint64_t{1} << 30;

std::string systemText(int error) {
    return std::strerror(error);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    do {
        descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) {
        throw OutputWriteError(path_, systemText(errno));
    }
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
            throw OutputWriteError(path_, systemText(written < 0 ? errno : ENOSPC));
        }
        bytes += written;
        count -= static_cast<std::uint64_t>(written);
        bytesWritten_ += static_cast<std::uint64_t>(written);
    }
}

void OutputFile::close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    // Linux releases the descriptor even when close fails, so it is never retried; a failure here
    // (a delayed write error of a network file system) still means the bytes may be lost.
    if (::close(descriptor) != 0) {
        throw OutputWriteError(path_, systemText(errno));
    }
}

}  // namespace pelorin
