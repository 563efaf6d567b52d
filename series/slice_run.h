#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelorin {

// One unbroken run of slices: positions into DicomSeries::slices, [first, end).
struct SliceRun {
    std::size_t first = 0;
    std::size_t end = 0;
    std::uint32_t count = 0;
    // The slice positions left empty between this run's last slice and the next run's first: the
    // fill blocks that follow the run in the filled volume; 0 for the last run.
    std::uint32_t missing = 0;
    // The spacing its steps and the gap after it are measured by: the series' own, or where the
    // series' steps grew (4 mm slices, then 7 mm ones) the step that opened the run. 0 where the
    // run was not measured.
    double spacing = 0.0;
};

using SliceRuns = std::vector<SliceRun>;

}  // namespace pelorin
