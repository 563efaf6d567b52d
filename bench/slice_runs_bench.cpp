// Slices cut into runs per second, on a series of 100,000 slices: measuring the series (positions
// along the normal, the typical step) and cutting it at its gaps.
#include <benchmark/benchmark.h>

#include "series/slice_runs.h"

namespace pelorin {
namespace {

constexpr std::size_t kSlices = 100'000;

// z falls by the thickness from slice to slice; every `gapEvery`th step skips a few positions.
DicomSeries seriesWithGaps(std::size_t gapEvery) {
    DicomSeries series;
    series.slices.reserve(kSlices);
    double z = 0.0;
    for (std::size_t i = 0; i < kSlices; ++i) {
        auto slice = std::make_unique<SliceHeader>("memory");
        slice->instanceNumber = static_cast<std::int32_t>(i + 1);
        slice->sliceThickness = 1.25;
        slice->imagePosition = {-125.0, -125.0, z};
        slice->setPresent(presence::kImagePosition, true);
        series.slices.push_back(std::move(slice));
        z -= gapEvery != 0 && i % gapEvery == gapEvery - 1 ? 1.25 * 4 : 1.25;
    }
    return series;
}

void cutRuns(benchmark::State& state, std::size_t gapEvery) {
    const DicomSeries series = seriesWithGaps(gapEvery);
    for (auto _ : state) {
        SliceRuns runs;
        findSliceRuns(series, seriesGeometry(series), runs);
        benchmark::DoNotOptimize(runs.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSlices));
}

void RunsOfAnUnbrokenSeries(benchmark::State& state) {
    cutRuns(state, 0);
}
void RunsWithAGapEvery100Slices(benchmark::State& state) {
    cutRuns(state, 100);
}
void RunsWithAGapEvery2Slices(benchmark::State& state) {
    cutRuns(state, 2);
}

BENCHMARK(RunsOfAnUnbrokenSeries);
BENCHMARK(RunsWithAGapEvery100Slices);
BENCHMARK(RunsWithAGapEvery2Slices);

}  // namespace
}  // namespace pelorin
