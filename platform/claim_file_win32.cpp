/*
 * Claims a name by writing the content into a draft and renaming the draft to the wanted path. The
 * draft is closed before the move, and it is deleted whenever the claim does not succeed.
 */
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/claim_file.h"
#include "platform/output_file.h"
#include "platform/output_write_error.h"
#include "platform/windows_error_text.h"

namespace pelorin {

namespace {

std::atomic<unsigned long> claimsMade{0};

std::filesystem::path draftPathOf(const std::filesystem::path& path,
                                  const std::filesystem::path& draftFolder) {
    // A name that no other process or thread uses at the same time.
    std::filesystem::path draft = draftFolder / path.filename();
    // Process id and atomic counter together keep the drafts of different processes and threads
    // apart.
    draft +=
        L".claim-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++claimsMade);
    return draft;
}

}  // namespace

bool claimFile(const std::filesystem::path& path, std::string_view content,
               const std::filesystem::path& draftFolder) {
    const std::filesystem::path draft = draftPathOf(path, draftFolder);
    try {
        auto file = OutputFile::createNew(draft);
        if (!file) {
            throw OutputWriteError(draft, "a file of this name exists already");
        }
        file->write(content.data(), content.size());
        file->close();
    } catch (...) {
        // `file` belongs to the try block, so it is already destroyed when the draft is deleted.
        DeleteFileW(draft.c_str());
        throw;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails where the name is taken.
    if (MoveFileExW(draft.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        // The draft itself now bears the claimed name, so nothing is left to delete.
        return true;
    }
    // Read before DeleteFileW, which may set another error. The move does not allow copying, so a
    // draft on another volume also ends up here.
    const DWORD error = GetLastError();
    DeleteFileW(draft.c_str());
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return false;
    }
    throw OutputWriteError(path, windowsErrorText(error));
}

}  // namespace pelorin
