/*
 * Adds up the missing slices of all runs and returns a finding when they exceed what
 * mostFillBlocks allows for the number of slices, nothing otherwise. The finding names the slices
 * on either side of the largest gap and points to the modes that fill nothing.
 */
#include "job/fill_block_check.h"

#include <algorithm>
#include <string>

#include "job/file_names_text.h"
#include "platform/utf8_text.h"

namespace pelorin {

namespace {

constexpr const char* kOtherModes =
    "convert it with --mode volume or --mode runs, which take no fill blocks";

std::string fileNameOf(const DicomSeries& series, std::size_t slice) {
    return utf8Text(series.slices[slice]->filePath().filename().native());
}

}  // namespace

std::optional<CheckedFinding> checkFillBlocks(const DicomSeries& series, const SliceRuns& runs) {
    std::uint64_t fill = 0;
    std::size_t gaps = 0;
    const SliceRun* largest = nullptr;
    for (const SliceRun& run : runs) {
        if (run.missing == 0) {
            continue;
        }
        fill += run.missing;
        ++gaps;
        // Strictly greater, so of equal gaps the first is named.
        if (largest == nullptr || run.missing > largest->missing) {
            largest = &run;
        }
    }
    const std::uint64_t slices = series.slices.size();
    const std::uint64_t most = mostFillBlocks(slices);
    // A total equal to the limit still passes. The null test guards the uses of `largest` below.
    if (fill <= most || largest == nullptr) {
        return std::nullopt;
    }
    // `end` is one past the run's last slice: with end 10 the gap lies between slices 9 and 10. A
    // run with missing slices must therefore have a slice after it.
    const std::string between = "between " + fileNameOf(series, largest->end - 1) + " and " +
                                fileNameOf(series, largest->end);
    std::string fact = gaps == 1 ? "the gap " + between : "the " + std::to_string(gaps) + " gaps";
    fact += " would take " + std::to_string(fill) + " fill blocks, more than ";
    // Names the fixed limit where that is the one in force, else the multiple of the slice count.
    fact += most == kMostFillBlocks
                ? "the " + std::to_string(kMostFillBlocks) + " a filled volume may hold"
                : std::to_string(kFillBlocksPerSlice) + " times the " +
                      counted(slices, "slice", "slices");
    if (gaps > 1) {
        fact += ", " + std::to_string(largest->missing) + " of them " + between;
    }
    return CheckedFinding{
        SeriesFinding(std::move(fact),
                      "a conversion in mode filled refuses this, even with --as-stored"),
        kOtherModes, true};
}

}  // namespace pelorin
