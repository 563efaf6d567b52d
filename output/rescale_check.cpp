/*
 * Refuses a series by throwing, or returns the span of its rounded modality values. The header
 * tests run first, so that the pass over the blocks starts with a usable width and finite factors.
 * That pass reduces each part of a block to its stored extremes, rescales those two numbers alone
 * and merges them under a mutex into one range for the series, which is then held against the
 * limits.
 */
#include "output/rescale_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "output/output_failure.h"
#include "output/slice_copier.h"
#include "output/volume_blocks.h"

namespace pelorin {

namespace {

// Has to run before the scan: a NaN from an unusable factor would lose the comparisons in
// scanValues' min and max and so vanish from the range unnoticed.
void checkFactors(const SliceFields& slice, std::uint32_t width) {
    const SliceRescale rule = SliceRescale::of(slice, width);
    if (!std::isfinite(rule.slope) || !std::isfinite(rule.intercept)) {
        throw RescaleRefusal({RescaleObstacle::UnusableFactor, slice.filePath()});
    }
}

// Starts inverted, so that the first real value replaces both bounds and a part without samples
// leaves a merge unchanged.
struct ValueRange {
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
};

// The rounded values of a part of a block. Times the slope plus the intercept, rounded, keeps
// the order of the stored samples (or turns it round, for a negative slope), so the values of
// the stored extremes are the extremes.
ValueRange valuesOf(const SliceRescale& rule, const char* bytes, std::size_t count) {
    ValueRange range;
    if (count < rule.width) {
        return range;
    }
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    rule.widenStoredRange(bytes, count / rule.width, low, high);
    // With slope -2 and intercept 10, stored samples from 0 to 100 give 10 and -190, hence the min
    // and max below.
    const double a = roundedValue(rule.valueOf(low));
    const double b = roundedValue(rule.valueOf(high));
    return {std::min(a, b), std::max(a, b)};
}

ValueRange scanValues(const DicomSeries& series, std::uint32_t width) {
    const auto copier = makeSliceCopier(seriesBlockBytes(series), width);
    ValueRange range;
    std::mutex merging;
    copier->scanBlocks(series, 0, series.slices.size(),
                       [&](std::size_t slice, std::uint64_t, const char* bytes, std::size_t count) {
                           const ValueRange part = valuesOf(
                               SliceRescale::of(*series.slices[slice], width), bytes, count);
                           // The part was reduced before the lock is taken, so threads wait for
                           // each other during the merge alone.
                           const std::lock_guard lock(merging);
                           range.smallest = std::min(range.smallest, part.smallest);
                           range.largest = std::max(range.largest, part.largest);
                       });
    return range;
}

}  // namespace

ModalityRescale checkRescale(const DicomSeries& series) {
    const std::uint32_t width = series.slices.front()->bytesPerPixel;
    for (const auto& slice : series.slices) {
        if (slice->isPresent(presence::kSamplesPerPixel) && slice->samplesPerPixel != 1) {
            throw RescaleRefusal(
                {RescaleObstacle::SamplesPerPixel, slice->filePath(), slice->samplesPerPixel});
        }
    }
    // A width of 0 has to stop here, because valuesOf divides by the width.
    if (width < 1 || width > 4) {
        throw RescaleRefusal({RescaleObstacle::SampleWidth, {}, width});
    }
    for (const auto& slice : series.slices) {
        checkFactors(*slice, width);
    }
    const ValueRange range = scanValues(series, width);
    if (range.smallest > range.largest) {
        return ModalityRescale(width, 0, 0);  // blocks of no samples
    }
    // Compared as doubles, since converting one beyond std::int64_t would be undefined behaviour.
    if (range.smallest < static_cast<double>(ModalityRescale::kSmallestWritten) ||
        range.largest > static_cast<double>(ModalityRescale::kLargestWritten)) {
        throw RescaleRefusal({RescaleObstacle::ValueRange, {}, 0, range.smallest, range.largest});
    }
    return ModalityRescale(width, static_cast<std::int64_t>(range.smallest),
                           static_cast<std::int64_t>(range.largest));
}

}  // namespace pelorin
