/*
 * Holds the part of the output tree that works on path text alone and is the same on each
 * platform. A relative path is split at "/" and refused before a system call sees it, so the
 * platform code can enter the folders one name at a time. Links cannot be seen in the text; they
 * are found later, while the folders are entered.
 */
#include "platform/output_tree.h"

#include "platform/path_bytes.h"

namespace pelorin {

namespace {

// Compares the reason's exact wording, so the texts thrown by the platform code must match these
// two; any other reason gets the second lead.
std::string refusalLead(const std::string& reason) {
    return reason == "a link" || reason == "not a folder" ? "not a folder of the output folder: "
                                                          : "not a path below the output folder: ";
}

std::filesystem::path joined(const std::filesystem::path& folder, std::string_view relative) {
    // Bytes that pathFromBytes cannot turn into a path are used as they are, so that a message can
    // still name them.
    const auto below = pathFromBytes(relative);
    return below ? folder / *below : folder / std::filesystem::path(std::string(relative));
}

}  // namespace

// The base gets copies, not moved values, because message_ is built from `file` and `reason` after
// it.
OutputTreeRefusal::OutputTreeRefusal(std::filesystem::path file, std::string reason)
    : OutputWriteError(file, reason),
      message_(refusalLead(reason) + pathMessageText(file) + " (" + reason + ")") {}

std::filesystem::path OutputTree::pathOf(std::string_view relative) const {
    return joined(folder_, relative);
}

// removeAll reports nothing, so a link or file it could not remove comes to light in makeFolders,
// which refuses it.
void OutputTree::makeEmptyFolder(std::string_view relative) const {
    removeAll(relative);
    makeFolders(relative);
}

std::vector<std::string_view> outputTreeNames(const std::filesystem::path& folder,
                                              std::string_view relative) {
    // `whole` keeps the full path for the message, as the loop below shortens `relative`.
    const auto refused = [&, whole = relative] {
        return OutputTreeRefusal(joined(folder, whole), "not a path below the output folder");
    };
    if (relative.empty() || relative.front() == '/') {
        throw refused();
    }
    // The views point into the caller's text, which must outlive them. At least one name is
    // returned, so a caller may take the last one without a check.
    std::vector<std::string_view> names;
    for (;;) {
        const std::size_t slash = relative.find('/');
        const std::string_view name = relative.substr(0, slash);
        // A drive, a stream or a second separator where Windows reads one.
        constexpr std::string_view kSpecial =
#ifdef _WIN32
            std::string_view("\\:\0", 3);
#else
            // The length is given because a NUL would otherwise end the literal at once. A NUL
            // inside a name would cut it short where it is passed on as a C string.
            std::string_view("\0", 1);
#endif
        // An empty name also covers doubled and trailing slashes: "a//b" and "a/" both fail on
        // their second name.
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of(kSpecial) != std::string_view::npos) {
            throw refused();
        }
        names.push_back(name);
        if (slash == std::string_view::npos) {
            return names;
        }
        relative.remove_prefix(slash + 1);
    }
}

std::vector<std::string_view> outputTreeFolderNames(const std::filesystem::path& folder,
                                                    std::string_view relative) {
    return relative.empty() ? std::vector<std::string_view>() : outputTreeNames(folder, relative);
}

}  // namespace pelorin
