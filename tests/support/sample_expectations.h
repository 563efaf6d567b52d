#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sample/sample_series.h"

namespace pelorin::test {

// A series of `positions` slices of 4 x 3 samples, described as "Series SEED": small enough for
// a test's tree of several.
sample::SeriesOptions smallSeries(std::uint64_t seed, std::uint32_t positions);

// What each conversion must write for a sample series, worked out from the way the series was
// made (which slice positions were left out, where the files place the slices) rather than from
// the converter. The series' positions are slots z step apart, most steps between its slices
// being one slot: a step of k slots leaves k - 1 slots empty (with fewer than three slices the
// Slice Thickness is the spacing instead of one slot).

// The slices in the order a conversion takes them: Instance Number order, or with `byPosition`
// the order of their slots, in the direction from the first to the last in Instance Number order.
std::vector<sample::SliceSpec> expectedOrder(const sample::SeriesOptions& options,
                                             bool byPosition = false);

// A run of slices whose slots follow each other, and the empty slots after it.
struct ExpectedRun {
    std::vector<sample::SliceSpec> slices;
    std::uint32_t missing = 0;
};
std::vector<ExpectedRun> expectedRuns(const sample::SeriesOptions& options,
                                      bool byPosition = false);

// The slice pitch of a volume of `blocks` blocks from `first` to `last`: the distance of their
// positions, as the files hold them, along the normal of the written orientation over
// blocks - 1; the Slice Thickness for one block.
double expectedPitch(const sample::SeriesOptions& options, const sample::SliceSpec& first,
                     const sample::SliceSpec& last, std::uint64_t blocks);

// The descriptor, formatted by the C library's "%g" in the "C" locale.
std::string expectedDescriptor(unsigned rows, unsigned columns, unsigned long long depth,
                               double rowPitch, double columnPitch, double slicePitch);

// Output suffix ("0001.raw", ".vol", "_2.vif") -> bytes, for conversion `mode` of the series.
// `fillSample` is the value of every sample of a fill block.
std::map<std::string, std::string> expectedOutputs(const sample::SeriesOptions& options, int mode,
                                                   std::int64_t fillSample,
                                                   bool byPosition = false);

// The warning (without "pelorin-convert: warning: ") a conversion in mode volume gives of the
// series' gaps, naming the first file after each: as the sample writes it, or where `names` are
// given (the files' names in Instance Number order) by those; empty for a series without gaps.
std::string volumeGapWarning(const sample::SeriesOptions& options,
                             const std::vector<std::string>& names = {});

// Every file in `folder` whose name starts with `prefix`, by suffix, with its bytes.
std::map<std::string, std::string> writtenOutputs(const std::filesystem::path& folder,
                                                  const std::string& prefix);

}  // namespace pelorin::test
