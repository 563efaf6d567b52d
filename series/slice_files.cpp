/*
 * Lists the files behind the slices that pass a test and builds a finding from them.
 */
#include "series/slice_files.h"

#include <utility>

namespace pelorin {

std::vector<std::filesystem::path> filesWhere(
    const std::vector<std::unique_ptr<SliceFields>>& slices, const SliceTest& test,
    std::size_t& count) {
    std::vector<std::filesystem::path> files;
    count = 0;
    for (const auto& slice : slices) {
        if (test(*slice)) {
            ++count;
            std::filesystem::path file = slice->filePath();
            // A frame after the first adds its file only if that was not the last one listed:
            // frames 2 and 3 of one file give one entry and a count of 2.
            if (slice->frame().frameNumber <= 1 || files.empty() || files.back() != file) {
                files.push_back(std::move(file));
            }
        }
    }
    return files;
}

std::optional<SeriesFinding> findingWhere(const std::vector<std::unique_ptr<SliceFields>>& slices,
                                          const SliceTest& test, FindingFacts facts) {
    std::size_t count = 0;
    auto files = filesWhere(slices, test, count);
    if (files.empty()) {
        return std::nullopt;
    }
    const std::size_t named = files.size();
    // The count is given only where it differs from the number of files.
    return SeriesFinding{std::move(facts), std::move(files), count != named ? count : 0};
}

}  // namespace pelorin
