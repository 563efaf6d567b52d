#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace pelorin::window_test {

// Three 2 x 2 slices of 16-bit samples, 2 mm thick, at z = 10, 8 and 4 in Instance Number
// order: a run of two, one slice position (z = 6) empty, a run of one. The files' names are not in
// Instance Number order, and a text file lies beside them.
struct GapSeries {
    // The pixel bytes of the slices, in Instance Number order.
    std::array<std::string, 3> pixels;
    static constexpr std::size_t kSliceBytes = 8;
};

GapSeries writeGapSeries(const std::filesystem::path& folder);

}  // namespace pelorin::window_test
