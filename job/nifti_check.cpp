/*
 * Looks for the first reason that keeps the series out of a NIfTI-1 file: compressed blocks, then
 * the sample type, then the size. The text returned is that reason, and an empty optional means
 * that none was found.
 */
#include "job/nifti_check.h"

#include <algorithm>

#include "output/nifti_header.h"
#include "output/volume_blocks.h"
#include "series/slice_runs.h"

namespace pelorin {

std::optional<std::string> niftiObstacle(const DicomSeries& series, const SliceRuns& runs,
                                         bool isRescaled, bool isFilled) {
    // One compressed slice is enough, as its bytes would be read as samples.
    if (std::any_of(series.slices.begin(), series.slices.end(),
                    [](const auto& slice) { return slice->isPixelDataEncapsulated; })) {
        return std::string("the blocks hold compressed pixel data as stored, not samples");
    }
    const WrittenFile blocks = blocksOf(series, WrittenKind::Volume, 0, nullptr);
    // The stored sample type matters only when the values are written as they are, so a rescaled
    // output skips this test.
    if (!isRescaled) {
        if (auto problem = niftiUnsupportedSamples(blocks.samples)) {
            return problem;
        }
    }
    // Fill blocks add to the depth, so a filled volume can pass the limit though its slices alone
    // would not.
    const std::uint64_t depth = isFilled ? filledVolumeDepth(runs) : series.slices.size();
    if (blocks.rows > kNiftiLargestSize || blocks.columns > kNiftiLargestSize ||
        depth > kNiftiLargestSize) {
        return "a volume of " + std::to_string(blocks.columns) + " x " +
               std::to_string(blocks.rows) + " x " + std::to_string(depth) +
               " samples is larger than NIfTI-1's " + std::to_string(kNiftiLargestSize) +
               " along an axis";
    }
    return std::nullopt;
}

}  // namespace pelorin
