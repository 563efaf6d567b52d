/*
 * Parses files in parallel and hands their outcomes over in the order of the paths. Each file
 * fills its own ParsedFile, and only after the parallel part does one loop move the results to the
 * caller's vectors. Both public overloads share the template, which differs only in the type of
 * the paths.
 */
#include "series/slice_loading.h"

#include <utility>

#include "series/frame_slices.h"
#include "series/parallel_parse.h"
#include "series/series_slice.h"

namespace pelorin {

namespace {

// One file's outcome: its slice, or why it is none, or its further images (rare cases, kept
// apart so that a large folder's outcomes stay small).
struct ParsedFile {
    struct Rare {
        std::unique_ptr<SkippedEntry> skipped;
        std::vector<std::unique_ptr<SeriesSlice>> more;  // the images after the first
    };
    std::unique_ptr<SliceFields> slice;
    std::unique_ptr<Rare> rare;
};

template <typename Path>
void parseFiles(const std::vector<Path>& paths, std::vector<std::unique_ptr<SliceFields>>& slices,
                std::vector<SkippedEntry>& skipped) {
    // The vector has its full size before the threads start, and the call for index i writes only
    // parsed[i], so the outcomes need no lock. The text pool is shared and locks itself.
    std::vector<ParsedFile> parsed(paths.size());
    SliceTextPool texts;
    std::exception_ptr failure;
    const std::size_t failedAt = parseInParallel(
        paths.size(),
        [&](std::size_t i) {
            SliceHeader header{std::filesystem::path(paths[i])};
            if (const auto failure = header.parseDicomFileFailure()) {
                parsed[i].rare = std::make_unique<ParsedFile::Rare>();
                parsed[i].rare->skipped = std::make_unique<SkippedEntry>(
                    SkippedEntry{header.path, *failure, header.decodeWarnings});
            } else {
                // This local vector hides the caller's slices, which the parallel calls must leave
                // alone. It must hold at least one slice, as front() is taken unchecked.
                auto slices = seriesSlicesOf(header, texts);
                parsed[i].slice = std::move(slices.front());
                if (slices.size() > 1) {
                    slices.erase(slices.begin());
                    parsed[i].rare = std::make_unique<ParsedFile::Rare>();
                    parsed[i].rare->more = std::move(slices);
                }
            }
        },
        failure);
    // Outcomes from failedAt on are left out, since a file whose parse threw has neither a slice
    // nor a reason, and the else branch relies on one being there.
    for (std::size_t i = 0; i < failedAt; ++i) {
        if (parsed[i].slice) {
            slices.push_back(std::move(parsed[i].slice));
            if (parsed[i].rare) {
                for (auto& more : parsed[i].rare->more) {
                    slices.push_back(std::move(more));
                }
            }
        } else {
            skipped.push_back(std::move(*parsed[i].rare->skipped));
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

void parseSliceFiles(const std::vector<std::filesystem::path>& paths,
                     std::vector<std::unique_ptr<SliceFields>>& slices,
                     std::vector<SkippedEntry>& skipped) {
    parseFiles(paths, slices, skipped);
}

void parseSliceFiles(const std::vector<NativeText>& paths,
                     std::vector<std::unique_ptr<SliceFields>>& slices,
                     std::vector<SkippedEntry>& skipped) {
    parseFiles(paths, slices, skipped);
}

}  // namespace pelorin
