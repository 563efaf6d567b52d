#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"
#include "platform/output_file.h"
#include "platform/output_write_error.h"

namespace pelorin {

// A path below an output folder that the tree does not go through: absolute, with an empty, "."
// or ".." name, or through a link or something that is not a folder where a folder is wanted.
// reason() says which ("a link", "not a folder", "not a path below the output folder"); what()
// reads "not a folder of the output folder: PATH (a link)".
class OutputTreeRefusal : public OutputWriteError {
  public:
    OutputTreeRefusal(std::filesystem::path file, std::string reason);
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// What became of giving a file a second name that must not be taken (OutputTree::linkNew):
// kTooMany where the file has as many names as its file system allows.
enum class NewLink : std::uint8_t { kLinked, kTaken, kNoLinks, kTooMany };

// An output folder as ground that others may have prepared: a link below it, to a file or to a
// folder, leads nowhere. The folder itself is opened once, following a link there (the user
// named it); every path below it is relative, in the bytes pathBytes gives (UTF-8 for names that
// are text), with "/" between its names, and each folder on the way is entered from the one
// before it without following a link (relative to an open handle on POSIX; on Windows checked
// to be no reparse point and held open while it is used), so that whatever is created, renamed
// or removed lies inside the output folder. Paths that are absolute or hold an empty, "." or
// ".." name are refused. Every failure throws OutputWriteError (OutputTreeRefusal for a refused
// path) naming the path below the folder, unless a call says otherwise. Safe for several threads
// at once.
class OutputTree {
  public:
    // Opens `folder`, made with its parents where it is missing. Throws OutputWriteError.
    explicit OutputTree(std::filesystem::path folder);
    ~OutputTree();
    OutputTree(const OutputTree&) = delete;
    OutputTree& operator=(const OutputTree&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The path of `relative` below the folder, as messages name it, and for code that writes by
    // path into a folder this tree made or entered.
    std::filesystem::path pathOf(std::string_view relative) const;

    // Makes the folders of `relative` that are missing, the last one included; one that is a
    // link or not a folder is refused.
    void makeFolders(std::string_view relative) const;
    // An empty folder at `relative`: what stands there goes (removeAll), then makeFolders.
    void makeEmptyFolder(std::string_view relative) const;
    // Creates the file `relative` (its folder is there), when no file, folder or link has that
    // name: a link there is never followed. Nothing when the name is taken.
    std::unique_ptr<OutputFile> createNew(std::string_view relative) const;
    // Gives the file `from` the name `to` in one step, replacing what has that name (a link
    // there itself, never what it leads to).
    void replace(std::string_view from, std::string_view to) const;
    // Gives each file of `leaves` (names, without "/") in the folder `from` the same name in the
    // folder `to` ("" for the output folder itself), as replace() does, entering each folder
    // once.
    void replaceEach(std::string_view from, std::string_view to,
                     const std::vector<std::string>& leaves) const;
    // Gives the file `from` the second name `to` unless `to` is taken (by anything, a link too);
    // kNoLinks where the file system has no second names.
    NewLink linkNew(std::string_view from, std::string_view to) const;
    // Gives the file `from` the second name of each file of `leaves` (names, without "/") in the
    // folder `to` ("" for the output folder itself), as linkNew() does, entering each folder
    // once. `made` gets what became of each leaf in turn, also as far as it got when this
    // throws; it stops after the first kNoLinks or kTooMany, leaving the leaves after it.
    void linkEach(std::string_view from, std::string_view to, std::span<const std::string> leaves,
                  std::vector<NewLink>& made) const;
    // Removes the file or link `relative`, never what a link leads to; false when nothing had
    // that name.
    bool remove(std::string_view relative) const;
    // Removes `relative` with all it holds, a link as a link, without entering one; what cannot
    // be removed stays. Never throws.
    void removeAll(std::string_view relative) const noexcept;
    // The status of the regular file `relative`, not following a link; empty when there is none
    // (missing, a link, a folder, a refused path) or it cannot be examined.
    std::optional<FileStatus> status(std::string_view relative) const;
    // The names in the folder `relative` ("" for the folder itself), in no order; none when it
    // cannot be listed or is refused.
    std::vector<std::string> names(std::string_view relative) const;

  private:
    std::filesystem::path folder_;
    // The platform's handle of the folder: a descriptor on POSIX, a HANDLE and the folder's
    // final path on Windows.
    [[maybe_unused]] int descriptor_ = -1;
    [[maybe_unused]] void* handle_ = nullptr;
    std::wstring finalPath_;
};

// The names of a path below an output folder: `relative` split at "/". Throws OutputTreeRefusal
// (naming `folder / relative`) where it is empty or absolute, or a name is empty, "." or "..".
std::vector<std::string_view> outputTreeNames(const std::filesystem::path& folder,
                                              std::string_view relative);
// The same of a folder, where "" is the output folder itself (no names).
std::vector<std::string_view> outputTreeFolderNames(const std::filesystem::path& folder,
                                                    std::string_view relative);

}  // namespace pelorin
