#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/folder_listing.h"
#include "platform/native_text.h"
#include "platform/tree_root.h"

namespace pelorin {

// Why an InputFile is closed: the path names no regular file (a folder, a pipe, a device), a
// regular file that cannot be opened, or one that lies outside the tree it was to be opened in;
// kNone while it is open.
enum class OpenFailure : std::uint8_t { kNone, kNotRegular, kCannotOpen, kOutsideTree };

// What is known of the entry before it is opened.
enum class KnownEntry : std::uint8_t {
    kUnknown,      // anything: it is examined first, and only a regular file is opened
    kRegularFile,  // a folder listing has just found a regular file there: opened at once
};

// A file opened for binary reading at explicit offsets; closed when the object goes. Folders and
// files that cannot be opened leave it closed, and openFailure() tells which. A path that cannot
// even be examined (missing, a dangling link, a link loop, no search permission) cannot be opened.
// Either way the type is checked again on the open file, so that nothing swapped in for the file
// is read.
class InputFile {
  public:
    explicit InputFile(const std::filesystem::path& path);
    // The path as text in the platform's form, as a walk joins it from a folder and a name.
    InputFile(const NativeText& path, KnownEntry known);
    // The same for a file that a listing of `folder` found: opened by its name in the folder
    // where the folder is held, by `path` where it is not. The name is the last `nameLength`
    // units of `path`.
    InputFile(const FolderHandle* folder, const NativeText& path, std::size_t nameLength,
              KnownEntry known);
    // A file of the tree at `root`, `path` joined from the root's path and names below it, which
    // must still lie inside it: a final link is not followed (on Windows a reparse point is not
    // opened through) unless what it leads to lies inside the root, and the open file's real
    // path must lie inside it too, so that no folder on the way leads out of the tree either.
    InputFile(const TreeRoot& root, const NativeText& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return isOpen_; }
    OpenFailure openFailure() const { return openFailure_; }
    std::uint64_t size() const { return size_; }
    // The open file's last write, in nanoseconds since 1970-01-01 UTC.
    std::int64_t modifiedNanoseconds() const { return modifiedNanoseconds_; }
    // Copies up to n bytes from `offset` into dst and returns how many it copied: fewer than n
    // only where the file ends or a read fails (then hasFailed() tells which).
    std::size_t readAt(std::uint64_t offset, char* dst, std::size_t n);
    bool hasFailed() const { return hasFailed_; }

  private:
    friend class MappedFile;  // maps the open file by its handle

    // The same, a final link followed (once) only where `mayBeLink`.
    InputFile(const TreeRoot& root, const NativeText& path, bool mayBeLink);
    // Takes the open regular file `descriptor` of that size and last write (POSIX).
    void adopt(int descriptor, std::uint64_t size, std::int64_t modifiedNanoseconds);

    bool isOpen_ = false;
    OpenFailure openFailure_ = OpenFailure::kCannotOpen;
    bool hasFailed_ = false;
    std::uint64_t size_ = 0;
    std::int64_t modifiedNanoseconds_ = 0;
    // The platform's handle: a FILE* and its position on Windows, a descriptor elsewhere.
    [[maybe_unused]] void* stream_ = nullptr;
    [[maybe_unused]] std::uint64_t streamPosition_ = 0;
    [[maybe_unused]] int descriptor_ = -1;
};

// How many files this process may hold open at once (at least 1), as the system allows it.
std::size_t openFilesAllowed();

// Makes room for `count` open files at once (as far as openFilesAllowed goes) in the process's
// table of them, which the system grows only as files are opened and never shrinks. Growing it
// while threads share it makes the opening thread wait until every processor has passed a
// quiescent point, tens of milliseconds on a virtual machine; so room is made before threads
// that hold many files start. Nothing on Windows, whose handles need no such room.
void reserveOpenFiles(std::size_t count);

}  // namespace pelorin
