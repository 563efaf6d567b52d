#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "output/output_failure.h"
#include "output/output_file.h"

namespace pelorin {

namespace {

constexpr std::uint64_t kLargestWrite = std::uint64_t{1} << 30;

std::string systemText(int error) {
    return std::strerror(error);
}

std::FILE* fileOf(void* handle) {
    return static_cast<std::FILE*>(handle);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    // The wide name keeps every character of the output base, whatever the user's code page.
    handle_ = _wfopen(path_.c_str(), L"wb");
    if (handle_ == nullptr) {
        throw OutputWriteError(path_, systemText(errno));
    }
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
        bytesWritten_ += written;
        if (written != chunk) {
            throw OutputWriteError(path_, systemText(errno != 0 ? errno : ENOSPC));
        }
        bytes += written;
        count -= written;
    }
}

void OutputFile::close() {
    std::FILE* file = fileOf(handle_);
    handle_ = nullptr;
    // fclose flushes what the runtime still buffers: a full disk often shows only here.
    if (std::fclose(file) != 0) {
        throw OutputWriteError(path_, systemText(errno != 0 ? errno : ENOSPC));
    }
}

}  // namespace pelorin
