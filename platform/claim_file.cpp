#include "platform/claim_file.h"

#include <atomic>
#include <charconv>
#include <string>

#include "platform/process_id.h"

namespace pelorin {

namespace {

constexpr std::string_view kDraftMark = ".claim-";

std::atomic<unsigned long> claimsMade{0};

std::string leafOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A name that no other process or thread uses at the same time.
std::string draftPathOf(std::string_view path, std::string_view draftFolder) {
    return std::string(draftFolder) + "/" + leafOf(path) + std::string(kDraftMark) +
           std::to_string(thisProcessId()) + "-" + std::to_string(++claimsMade);
}

void writeWhole(const OutputTree& tree, std::string_view path, std::string_view content,
                std::unique_ptr<OutputFile> file) {
    if (!file) {
        throw OutputWriteError(tree.pathOf(path), "a file of this name exists already");
    }
    file->write(content.data(), content.size());
    file->close();
}

// The process that made the claim draft `name`, where it is one: "NAME.claim-PID-N".
std::optional<std::uint64_t> claimerOf(std::string_view name) {
    const std::size_t mark = name.rfind(kDraftMark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view tail = name.substr(mark + kDraftMark.size());
    std::uint64_t process = 0;
    std::uint64_t count = 0;
    const char* end = tail.data() + tail.size();
    const auto [afterProcess, processError] = std::from_chars(tail.data(), end, process);
    if (processError != std::errc() || afterProcess == end || *afterProcess != '-') {
        return std::nullopt;
    }
    const auto [afterCount, countError] = std::from_chars(afterProcess + 1, end, count);
    if (countError != std::errc() || afterCount != end) {
        return std::nullopt;
    }
    return process;
}

}  // namespace

bool claimFile(const OutputTree& tree, std::string_view path, std::string_view content,
               std::string_view draftFolder) {
    const std::string draft = draftPathOf(path, draftFolder);
    NewLink linked = NewLink::kNoLinks;
    try {
        writeWhole(tree, draft, content, tree.createNew(draft));
        linked = tree.linkNew(draft, path);
    } catch (...) {
        tree.removeAll(draft);
        throw;
    }
    tree.removeAll(draft);
    if (linked != NewLink::kNoLinks) {
        return linked == NewLink::kLinked;
    }
    // No second names here (FAT, some network shares): exclusive creation still lets only one
    // claimer have the name.
    auto file = tree.createNew(path);
    if (!file) {
        return false;
    }
    writeWhole(tree, path, content, std::move(file));
    return true;
}

void removeStaleClaimDrafts(const OutputTree& tree, std::string_view draftFolder) noexcept {
    try {
        for (const std::string& name : tree.names(draftFolder)) {
            const auto claimer = claimerOf(name);
            if (claimer && !isProcessRunning(*claimer)) {
                tree.removeAll(std::string(draftFolder) + "/" + name);
            }
        }
    } catch (const std::exception&) {
        // No memory for the names: the drafts stay for a later run.
    }
}

}  // namespace pelorin
