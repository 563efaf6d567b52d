#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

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

    // A file of that name that did not exist before, or nothing when the name is taken (by a
    // file, a folder or a link). Throws OutputWriteError for any other failure.
    static std::unique_ptr<OutputFile> createNew(std::filesystem::path path);

    void write(const char* bytes, std::uint64_t count);
    // Writes the parts one after the other, as write() of each would, in as few calls to the
    // system as the platform allows.
    void writeParts(std::span<const std::span<const char>> parts);
    void close();

    // Writes at explicit offsets, for filling in blocks whose places are known: only a regular
    // file on a platform with positional writes accepts them, and then from several threads at
    // once for ranges that do not overlap. They leave the append position alone. `written`
    // tells how many of the bytes reached the file, also when the write throws OutputWriteError.
    bool acceptsWritesAt() const { return acceptsWritesAt_; }
    void writeAt(std::uint64_t offset, const char* bytes, std::uint64_t count,
                 std::uint64_t& written) const;
    // Asks the file system to set aside the blocks for `count` bytes from `offset`, which are
    // about to be written, without changing what the file holds or its size: writing into
    // blocks set aside costs less than having each written block found a place one by one.
    // Where the file system cannot (or has no room), nothing happens, and the writes find out.
    void reserve(std::uint64_t offset, std::uint64_t count) noexcept;
    // After writes at offsets: the file holds `size` bytes, and appending goes on from there.
    void continueAt(std::uint64_t size);
    // Cuts what was written beyond `size` (blocks past a failure), without a check: it runs while
    // another failure is being reported.
    void cutTo(std::uint64_t size) noexcept;

    const std::filesystem::path& path() const { return path_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }

  private:
    friend class OutputTree;
    // The file the platform's handle `native` (a descriptor on POSIX, a HANDLE on Windows) has
    // open for writing, from now on its own.
    static std::unique_ptr<OutputFile> adopt(std::filesystem::path path, std::intptr_t native);

    struct Unopened {};
    OutputFile(std::filesystem::path path, Unopened) : path_(std::move(path)) {}

    std::filesystem::path path_;
    std::uint64_t bytesWritten_ = 0;
    bool acceptsWritesAt_ = false;
    // The platform's handle: a FILE* on Windows, a descriptor elsewhere; released once closed.
    [[maybe_unused]] void* handle_ = nullptr;
    [[maybe_unused]] int descriptor_ = -1;
};

}  // namespace pelorin
