#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/sample_series.h"

namespace pelorin::test {

// What each conversion must write for a sample series, worked out from the way the series was
// made (which instances were left out, where z lies) rather than from the converter.

// A run of consecutive instances and the spacings to the next run: a left-out stretch of k
// instances is k + 1 spacings.
struct ExpectedRun {
    std::vector<sample::SliceSpec> slices;
    std::uint32_t missing = 0;
};
std::vector<ExpectedRun> expectedRuns(const sample::SeriesOptions& options);

// The descriptor, formatted by the C library's "%g" in the "C" locale.
std::string expectedDescriptor(unsigned rows, unsigned columns, unsigned long long depth,
                               double rowPitch, double columnPitch, double slicePitch);

// Output suffix ("0001.raw", ".vol", "_2.vif") -> bytes, for conversion `mode` of the series.
// `fillSample` is the value of every sample of a fill block.
std::map<std::string, std::string> expectedOutputs(const sample::SeriesOptions& options, int mode,
                                                   std::int64_t fillSample);

// Every file in `folder` whose name starts with `prefix`, by suffix, with its bytes.
std::map<std::string, std::string> writtenOutputs(const std::filesystem::path& folder,
                                                  const std::string& prefix);

}  // namespace pelorin::test
