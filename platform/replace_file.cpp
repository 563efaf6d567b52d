/*
 * Fills a file under a draft name and moves it into place only once it is closed, so a failure
 * before the move leaves the target untouched.
 */
#include "platform/replace_file.h"

#include <system_error>

namespace pelorin {

std::unique_ptr<OutputFile> createDraftFile(const std::filesystem::path& draft) {
    auto out = OutputFile::createNew(draft);
    if (!out) {
        std::error_code ignored;
        // The error can be dropped: the second createNew shows whether the name came free.
        std::filesystem::remove(draft, ignored);
        out = OutputFile::createNew(draft);
    }
    if (!out) {
        throw OutputWriteError(draft, "a file of this name exists already");
    }
    return out;
}

void replaceFileWith(const OutputTree& tree, std::string_view path, std::string_view draft,
                     const std::function<void(OutputFile& draft)>& fill) {
    tree.remove(draft);
    try {
        auto out = tree.createNew(draft);
        if (!out) {
            // Made again by another writer between the removal and the creation.
            throw OutputWriteError(tree.pathOf(draft), "a file of this name exists already");
        }
        fill(*out);
        // On Windows createNew does not share deletion, so the move would fail with the draft
        // still open.
        out->close();
        tree.replace(draft, path);
    } catch (...) {
        // Being noexcept, this cannot displace the error rethrown below.
        tree.removeAll(draft);
        throw;
    }
}

}  // namespace pelorin
