#include <windows.h>

#include <string>
#include <system_error>
#include <utility>

#include "platform/output_tree.h"
#include "platform/path_bytes.h"
#include "platform/windows_error_text.h"

namespace pelorin {

namespace {

// A handle closed when it goes.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The folder or file at `path` itself, a reparse point (a link, a junction) not followed.
// Others may read and write it, but not remove or rename it while it is held, unless `share`
// lets them.
HANDLE openItself(const std::wstring& path, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether the entry `path`, whose handle (opened without following a reparse point) gave `info`,
// is a reparse point: as the handle tells, or as the attributes of the name tell, which is how
// Wine shows a Unix link.
bool isReparsePoint(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& info) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

bool isMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring wideOf(std::string_view bytes) {
    const auto path = pathFromBytes(bytes);
    return path ? path->native() : std::wstring();
}

std::string partOf(const std::vector<std::string_view>& names, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i == 0 ? "" : "/") + std::string(names[i]);
    }
    return text;
}

// The path of a file or folder as the system resolves its handle: "\\?\C:\...".
std::wstring finalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

// The folders of a path entered: each checked to be a folder and no reparse point, and held so
// that none is replaced while the path is used.
struct Place {
    std::vector<Handle> held;
    std::wstring folder;  // the full path of the last folder entered, with a closing separator
    std::wstring leaf;
};

class Walker {
  public:
    explicit Walker(const OutputTree& tree) : tree_(tree) {}

    Place enter(const std::vector<std::string_view>& names, std::size_t count, bool make) const {
        Place place;
        place.folder = tree_.folder().native();
        if (!place.folder.empty() && place.folder.back() != L'\\' && place.folder.back() != L'/') {
            place.folder += L'\\';
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::wstring name = wideOf(names[i]);
            const std::filesystem::path shown = tree_.pathOf(partOf(names, i + 1));
            const std::wstring path = place.folder + name;
            Handle folder(openItself(path));
            if (folder.get() == INVALID_HANDLE_VALUE && isMissing(GetLastError()) && make) {
                if (!CreateDirectoryW(path.c_str(), nullptr) &&
                    GetLastError() != ERROR_ALREADY_EXISTS) {
                    throw OutputWriteError(shown, windowsErrorText(GetLastError()));
                }
                folder = Handle(openItself(path));
            }
            if (folder.get() == INVALID_HANDLE_VALUE) {
                throw OutputWriteError(shown, windowsErrorText(GetLastError()));
            }
            BY_HANDLE_FILE_INFORMATION info;
            if (!GetFileInformationByHandle(folder.get(), &info)) {
                throw OutputWriteError(shown, windowsErrorText(GetLastError()));
            }
            if (isReparsePoint(path, info)) {
                throw OutputTreeRefusal(shown, "a link");
            }
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                throw OutputTreeRefusal(shown, "not a folder");
            }
            place.held.push_back(std::move(folder));
            place.folder = path + L'\\';
        }
        return place;
    }

    Place placeOf(std::string_view relative, bool make = false) const {
        const std::vector<std::string_view> names = outputTreeNames(tree_.folder(), relative);
        Place place = enter(names, names.size() - 1, make);
        place.leaf = wideOf(names.back());
        return place;
    }

  private:
    const OutputTree& tree_;
};

// Removes the entry `path` of the attributes `attributes`: a reparse point as itself, a folder
// with what it holds.
void removeEntry(const std::wstring& path, DWORD attributes) noexcept {
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") {
                    removeEntry(path + L"\\" + name, found.dwFileAttributes);
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    if (isFolder) {
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

}  // namespace

OutputTree::OutputTree(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // The folder the user named, followed where it is a link: held open for the run.
    handle_ = CreateFileW(folder_.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        handle_ = nullptr;
        throw OutputWriteError(folder_, error ? error.message() : windowsErrorText(GetLastError()));
    }
    finalPath_ = finalPathOf(handle_);
}

OutputTree::~OutputTree() {
    CloseHandle(handle_);
}

void OutputTree::makeFolders(std::string_view relative) const {
    const std::vector<std::string_view> names = outputTreeNames(folder_, relative);
    Walker(*this).enter(names, names.size(), true);
}

std::unique_ptr<OutputFile> OutputTree::createNew(std::string_view relative) const {
    const Place place = Walker(*this).placeOf(relative);
    const std::wstring path = place.folder + place.leaf;
    // DELETE, so that a file found outside the folder is taken back through its handle.
    const HANDLE handle = CreateFileW(
        path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            return nullptr;
        }
        throw OutputWriteError(pathOf(relative), windowsErrorText(error));
    }
    // Where the system put it, whatever the names on the way: inside the folder, or nowhere.
    // Where the system cannot tell the final paths, the folders checked on the way stand.
    const std::wstring finalPath = finalPathOf(handle);
    const bool isInside =
        finalPath_.empty() || finalPath.empty() ||
        (finalPath.size() > finalPath_.size() &&
         CompareStringOrdinal(finalPath.c_str(), static_cast<int>(finalPath_.size()),
                              finalPath_.c_str(), static_cast<int>(finalPath_.size()),
                              TRUE) == CSTR_EQUAL &&
         (finalPath_.back() == L'\\' || finalPath[finalPath_.size()] == L'\\'));
    if (!isInside) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
        CloseHandle(handle);
        throw OutputTreeRefusal(pathOf(relative), "not a path below the output folder");
    }
    return OutputFile::adopt(pathOf(relative), reinterpret_cast<std::intptr_t>(handle));
}

void OutputTree::replace(std::string_view from, std::string_view to) const {
    const Walker walker(*this);
    const Place source = walker.placeOf(from);
    const Place target = walker.placeOf(to);
    // A move replaces the name `to` itself, a reparse point too, never what it leads to.
    if (!MoveFileExW((source.folder + source.leaf).c_str(), (target.folder + target.leaf).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw OutputWriteError(pathOf(to), windowsErrorText(GetLastError()));
    }
}

void OutputTree::replaceEach(std::string_view from, std::string_view to,
                             const std::vector<std::string>& leaves) const {
    const Walker walker(*this);
    const std::vector<std::string_view> fromNames = outputTreeFolderNames(folder_, from);
    const std::vector<std::string_view> toNames = outputTreeFolderNames(folder_, to);
    const Place source = walker.enter(fromNames, fromNames.size(), false);
    const Place target = walker.enter(toNames, toNames.size(), false);
    for (const std::string& leaf : leaves) {
        const std::string path = to.empty() ? leaf : std::string(to) + "/" + leaf;
        if (outputTreeNames(folder_, leaf).size() != 1) {
            throw OutputTreeRefusal(pathOf(path), "not a path below the output folder");
        }
        const std::wstring name = wideOf(leaf);
        if (!MoveFileExW((source.folder + name).c_str(), (target.folder + name).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            throw OutputWriteError(pathOf(path), windowsErrorText(GetLastError()));
        }
    }
}

namespace {

// Empty, with GetLastError() telling why, where it failed otherwise.
std::optional<NewLink> linkAt(const std::wstring& from, const std::wstring& to) {
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) {
        return NewLink::kLinked;
    }
    switch (GetLastError()) {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return NewLink::kTaken;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED:
            return NewLink::kNoLinks;
        case ERROR_TOO_MANY_LINKS:
            return NewLink::kTooMany;
        default:
            return std::nullopt;
    }
}

}  // namespace

NewLink OutputTree::linkNew(std::string_view from, std::string_view to) const {
    const Walker walker(*this);
    const Place source = walker.placeOf(from);
    const Place target = walker.placeOf(to);
    const auto linked = linkAt(source.folder + source.leaf, target.folder + target.leaf);
    if (!linked) {
        const DWORD error = GetLastError();
        throw OutputWriteError(pathOf(to), windowsErrorText(error));
    }
    return *linked;
}

void OutputTree::linkEach(std::string_view from, std::string_view to,
                          std::span<const std::string> leaves, std::vector<NewLink>& made) const {
    const Walker walker(*this);
    const Place source = walker.placeOf(from);
    const std::wstring sourcePath = source.folder + source.leaf;
    const std::vector<std::string_view> toNames = outputTreeFolderNames(folder_, to);
    const Place target = walker.enter(toNames, toNames.size(), false);
    for (const std::string& leaf : leaves) {
        const auto shown = [&] { return pathOf(to.empty() ? leaf : std::string(to) + "/" + leaf); };
        if (outputTreeNames(folder_, leaf).size() != 1) {
            throw OutputTreeRefusal(shown(), "not a path below the output folder");
        }
        const auto linked = linkAt(sourcePath, target.folder + wideOf(leaf));
        if (!linked) {
            const DWORD error = GetLastError();
            throw OutputWriteError(shown(), windowsErrorText(error));
        }
        made.push_back(*linked);
        if (*linked == NewLink::kNoLinks || *linked == NewLink::kTooMany) {
            return;
        }
    }
}

bool OutputTree::remove(std::string_view relative) const {
    const Place place = Walker(*this).placeOf(relative);
    const std::wstring path = place.folder + place.leaf;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (isMissing(error)) {
            return false;
        }
        throw OutputWriteError(pathOf(relative), windowsErrorText(error));
    }
    // A link to a folder (or a junction) goes as a folder would, without what it leads to.
    const bool isFolderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isFolderLink ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) {
        return true;
    }
    throw OutputWriteError(pathOf(relative), windowsErrorText(GetLastError()));
}

void OutputTree::removeAll(std::string_view relative) const noexcept {
    try {
        const Place place = Walker(*this).placeOf(relative);
        const std::wstring path = place.folder + place.leaf;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            removeEntry(path, attributes);
        }
    } catch (const std::exception&) {
        // A folder on the way that is a link or gone: nothing of this tree to remove there.
    }
}

std::optional<FileStatus> OutputTree::status(std::string_view relative) const {
    try {
        const Place place = Walker(*this).placeOf(relative);
        const std::wstring path = place.folder + place.leaf;
        // Only looked at: another thread may remove the file (another name of it) meanwhile.
        const Handle file(openItself(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
        BY_HANDLE_FILE_INFORMATION info;
        if (file.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || isReparsePoint(path, info)) {
            return std::nullopt;
        }
        // FILETIME counts 100 ns steps from 1601-01-01; 11644473600 s lie between that and 1970.
        const auto ticks =
            static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                      info.ftLastWriteTime.dwLowDateTime);
        return FileStatus{(std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                          (ticks - 116444736000000000) * 100};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> OutputTree::names(std::string_view relative) const {
    std::vector<std::string> found;
    try {
        std::vector<std::string_view> path;
        if (!relative.empty()) {
            path = outputTreeNames(folder_, relative);
        }
        const Place place = Walker(*this).enter(path, path.size(), false);
        WIN32_FIND_DATAW entry;
        const HANDLE search = FindFirstFileW((place.folder + L"*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) {
            return found;
        }
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") {
                found.push_back(pathBytes(std::filesystem::path(name)));
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    } catch (const std::exception&) {
        found.clear();
    }
    return found;
}

}  // namespace pelorin
