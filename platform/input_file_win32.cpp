#include "platform/input_file.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/final_path.h"

namespace pelorin {

namespace {

bool isRegular(const struct _stat64& info) {
    return (info.st_mode & _S_IFMT) == _S_IFREG;
}

// The last write of an open file to 100 ns, as the system keeps it (the C runtime's status keeps
// whole seconds).
std::int64_t lastWriteNanoseconds(std::FILE* file, const struct _stat64& info) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    FILETIME written;
    if (handle == INVALID_HANDLE_VALUE || !GetFileTime(handle, nullptr, nullptr, &written)) {
        return std::int64_t{info.st_mtime} * 1000000000;
    }
    // FILETIME counts 100 ns steps from 1601-01-01; 11644473600 s lie between that and 1970.
    const auto ticks = static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                                 written.dwLowDateTime);
    return (ticks - 116444736000000000) * 100;
}

// Opens `path` for reading, through a final reparse point (a symbolic link, a junction) or not.
HANDLE openForReading(const NativeText& path, bool isThroughLinks) {
    return CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        // A folder opens too, to be told from a file by its attributes.
        FILE_FLAG_BACKUP_SEMANTICS | (isThroughLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

}  // namespace

InputFile::InputFile(const TreeRoot& root, const NativeText& path) : InputFile(root, path, true) {}

InputFile::InputFile(const TreeRoot& root, const NativeText& path, bool mayBeLink) {
    // The entry itself, a reparse point not followed; a link, as the walk follows them, is opened
    // again through it, and what it leads to is taken where it lies inside the tree, as below.
    HANDLE handle = openForReading(path, false);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool isKnown = GetFileInformationByHandle(handle, &info) != 0;
    if (isKnown && mayBeLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(handle);
        handle = openForReading(path, true);
        if (handle == INVALID_HANDLE_VALUE) {
            return;
        }
        isKnown = GetFileInformationByHandle(handle, &info) != 0;
    }
    // Only a file on a disk: a folder, a device or a pipe is no slice.
    if (!isKnown || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        openFailure_ = OpenFailure::kNotRegular;
        return;
    }
    // Where the open file lies, every folder on the way followed, decides.
    if (!root.holds(finalPathOf(handle))) {
        CloseHandle(handle);
        openFailure_ = OpenFailure::kOutsideTree;
        return;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return;
    }
    std::FILE* file = _fdopen(descriptor, "rb");
    if (file == nullptr) {
        _close(descriptor);  // closes the handle
        return;
    }
    stream_ = file;
    size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // FILETIME counts 100 ns steps from 1601-01-01; 11644473600 s lie between that and 1970.
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    modifiedNanoseconds_ = (ticks - 116444736000000000) * 100;
    isOpen_ = true;
    openFailure_ = OpenFailure::kNone;
}

InputFile::InputFile(const std::filesystem::path& path)
    : InputFile(path.native(), KnownEntry::kUnknown) {}

// No folder is held on Windows (listFolderEntries): every file is opened by its path.
InputFile::InputFile(const FolderHandle*, const NativeText& path, std::size_t, KnownEntry known)
    : InputFile(path, known) {}

InputFile::InputFile(const NativeText& path, KnownEntry known) {
    // An entry of unknown type is examined first, and only a regular file is opened; one that a
    // listing has just found to be a regular file is opened at once, and examined only when it
    // cannot be, to tell why. The open file's own type is checked either way.
    struct _stat64 info {};
    if (known == KnownEntry::kUnknown) {
        if (_wstat64(path.c_str(), &info) != 0) {
            return;
        }
        if (!isRegular(info)) {
            openFailure_ = OpenFailure::kNotRegular;
            return;
        }
    }
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) {
        if (known != KnownEntry::kUnknown && _wstat64(path.c_str(), &info) == 0 &&
            !isRegular(info)) {
            openFailure_ = OpenFailure::kNotRegular;
        }
        return;
    }
    if (_fstat64(_fileno(file), &info) != 0 || !isRegular(info)) {
        std::fclose(file);
        openFailure_ = OpenFailure::kNotRegular;
        return;
    }
    stream_ = file;
    size_ = static_cast<std::uint64_t>(info.st_size);
    modifiedNanoseconds_ = lastWriteNanoseconds(file, info);
    isOpen_ = true;
    openFailure_ = OpenFailure::kNone;
}

InputFile::~InputFile() {
    if (stream_ != nullptr) {
        std::fclose(static_cast<std::FILE*>(stream_));
    }
}

std::size_t InputFile::readAt(std::uint64_t offset, char* dst, std::size_t n) {
    if (!isOpen_ || n == 0) {
        return 0;
    }
    auto* file = static_cast<std::FILE*>(stream_);
    if (offset != streamPosition_) {
        if (_fseeki64(file, static_cast<long long>(offset), SEEK_SET) != 0) {
            hasFailed_ = true;
            return 0;
        }
        streamPosition_ = offset;
    }
    const std::size_t got = std::fread(dst, 1, n, file);
    streamPosition_ += got;
    if (got < n && std::ferror(file)) {
        hasFailed_ = true;
    }
    return got;
}

std::size_t openFilesAllowed() {
    // Files are opened as C runtime streams, which have a limit of their own.
    const int allowed = _getmaxstdio();
    return allowed > 0 ? static_cast<std::size_t>(allowed) : 1;
}

void reserveOpenFiles(std::size_t) {}

}  // namespace pelorin
