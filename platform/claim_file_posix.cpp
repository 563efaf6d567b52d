/*
 * Claims a name by writing the content into a draft and hard-linking the draft to the wanted path.
 * The link either appears with the whole content behind it or fails, and the draft's own name is
 * removed in both cases. Only where linking is not supported does the claim fall back to exclusive
 * creation.
 */
#include "platform/claim_file.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <unistd.h>

#include "platform/output_file.h"
#include "platform/output_write_error.h"
#include "platform/system_error_text.h"

namespace pelorin {

namespace {

std::atomic<unsigned long> claimsMade{0};

std::filesystem::path draftPathOf(const std::filesystem::path& path,
                                  const std::filesystem::path& draftFolder) {
    // A name that no other process or thread uses at the same time.
    std::filesystem::path draft = draftFolder / path.filename();
    // The process id separates processes and the atomic counter separates threads: the second
    // claim of process 70 ends in ".claim-70-2".
    draft += ".claim-" + std::to_string(::getpid()) + "-" + std::to_string(++claimsMade);
    return draft;
}

void writeWhole(const std::filesystem::path& path, std::string_view content,
                std::unique_ptr<OutputFile> file) {
    // createNew gives an empty pointer when the name exists.
    if (!file) {
        throw OutputWriteError(path, systemErrorText(EEXIST));
    }
    file->write(content.data(), content.size());
    file->close();
}

}  // namespace

bool claimFile(const std::filesystem::path& path, std::string_view content,
               const std::filesystem::path& draftFolder) {
    const std::filesystem::path draft = draftPathOf(path, draftFolder);
    try {
        writeWhole(draft, content, OutputFile::createNew(draft));
    } catch (...) {
        ::unlink(draft.c_str());
        throw;
    }
    const int linked = ::link(draft.c_str(), path.c_str());
    // Saved at once, because the unlink below may overwrite errno.
    const int error = errno;
    ::unlink(draft.c_str());
    if (linked == 0) {
        return true;
    }
    if (error == EEXIST) {
        return false;
    }
    // These three mean that links cannot be made here; another error, such as a full disk, ends
    // the claim.
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) {
        throw OutputWriteError(path, systemErrorText(error));
    }
    // No hard links here (FAT, some network shares): exclusive creation still lets only one
    // claimer have the name.
    auto file = OutputFile::createNew(path);
    // Another claimer can have taken the name since the link failed.
    if (!file) {
        return false;
    }
    writeWhole(path, content, std::move(file));
    return true;
}

}  // namespace pelorin
