#pragma once

#include <cstdint>
#include <filesystem>

namespace pelorin {

// One output file, created or truncated when constructed and written without any translation of
// line ends. Every failure (create, write, close) throws OutputWriteError naming the file, so no
// byte is lost without a word. A file still open when the object dies (the writer is unwinding
// from another failure) is closed without a check: that failure is the one to report.
class OutputFile {
  public:
    explicit OutputFile(std::filesystem::path path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const char* bytes, std::uint64_t count);
    void close();

    const std::filesystem::path& path() const { return path_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }

  private:
    std::filesystem::path path_;
    std::uint64_t bytesWritten_ = 0;
    // The platform's handle: a FILE* on Windows, a descriptor elsewhere; released once closed.
    void* handle_ = nullptr;
    int descriptor_ = -1;
};

}  // namespace pelorin
