#include "series/slice_loading.h"

#include "series/parallel_parse.h"
#include "series/series_slice.h"

namespace pelorin {

namespace {

struct ParsedFile {
    std::unique_ptr<SliceFields> slice;  // null when the file is no slice
    ReadFailure failure;                 // why not, then,
    DecodeWarningCounts warnings{};      // and what its walk counted before it failed
};

}  // namespace

void parseSliceFiles(const std::vector<std::filesystem::path>& paths,
                     std::vector<std::unique_ptr<SliceFields>>& slices,
                     std::vector<SkippedEntry>& skipped) {
    std::vector<ParsedFile> parsed(paths.size());
    SliceTextPool texts;
    std::exception_ptr failure;
    const std::size_t failedAt = parseInParallel(
        paths.size(),
        [&](std::size_t i) {
            SliceHeader header(paths[i]);
            if (const auto failure = header.parseDicomFileFailure()) {
                parsed[i].failure = *failure;
                parsed[i].warnings = header.decodeWarnings;
            } else {
                parsed[i].slice = seriesSliceOf(header, texts);
            }
        },
        failure);
    for (std::size_t i = 0; i < failedAt; ++i) {
        if (parsed[i].slice) {
            slices.push_back(std::move(parsed[i].slice));
        } else {
            skipped.push_back({paths[i], parsed[i].failure, parsed[i].warnings});
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace pelorin
