/*
 * Finds the time between neighbouring volumes from two sources in turn. The measured trigger times
 * come first and count only if they rise evenly; the resolution stated in the first slice is the
 * fallback. NaN stands for an unknown step in both functions, so a caller has to test with isnan,
 * as a comparison with NaN is false.
 */
#include "series/volume_time_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelorin {

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The step of the volumes' mean trigger times, or NaN.
double triggerTimeStep(const DicomSeries& series,
                       const std::vector<std::vector<std::size_t>>& places) {
    std::vector<double> times;
    for (const auto& volume : places) {
        double sum = 0.0;
        for (const std::size_t place : volume) {
            const SliceDimensions& d = series.slices[place]->dimensions();
            if (!d.has(SliceDimensions::kTriggerTime)) {
                return kUnknown;
            }
            sum += d.triggerTime;
        }
        // A volume without slices counts as time 0, which avoids dividing by zero.
        times.push_back(volume.empty() ? 0.0 : sum / static_cast<double>(volume.size()));
    }
    // One volume has no step, and the list of steps below must not be empty when its smallest and
    // largest are read.
    if (times.size() < 2) {
        return kUnknown;
    }
    std::vector<double> steps;
    for (std::size_t k = 0; k + 1 < times.size(); ++k) {
        steps.push_back(times[k + 1] - times[k]);
    }
    const auto [low, high] = std::minmax_element(steps.begin(), steps.end());
    const double step = (times.back() - times.front()) / static_cast<double>(steps.size());
    // The smallest step must be above 0, so the times have to rise throughout. Steps of 800, 806
    // and 803 spread by 6, within 8.03, and give 803; for a step under 50 the limit is 0.5.
    const bool isEven = *low > 0.0 && *high - *low <= std::max(0.5, step / 100.0);
    return isEven && std::isfinite(step) ? step : kUnknown;
}

}  // namespace

double volumeTimeStep(const DicomSeries& series,
                      const std::vector<std::vector<std::size_t>>& places) {
    const double byTrigger = triggerTimeStep(series, places);
    if (!std::isnan(byTrigger)) {
        return byTrigger;
    }
    if (series.slices.empty()) {
        return kUnknown;
    }
    const SliceDimensions& first = series.slices.front()->dimensions();
    if (first.has(SliceDimensions::kTemporalResolution) && first.temporalResolution > 0.0f &&
        std::isfinite(first.temporalResolution)) {
        return first.temporalResolution;
    }
    return kUnknown;
}

}  // namespace pelorin
