// Cutting an ordered series into runs at the falls of z that exceed the first slice's
// thickness, with the allowance for positions read from decimal text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "series/slice_runs.h"

namespace pelorin {
namespace {

struct RunShape {
    std::uint32_t count;
    std::uint32_t missing;
    bool operator==(const RunShape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RunShape& run) {
    return out << "{count " << run.count << ", missing " << run.missing << "}";
}

struct RunsCase {
    const char* name;
    std::vector<double> z;
    std::vector<double> thickness;  // per slice; one value serves all
    std::vector<RunShape> runs;
};

void PrintTo(const RunsCase& c, std::ostream* out) {
    *out << c.name;
}

DicomSeries seriesOf(const RunsCase& c) {
    DicomSeries series;
    for (std::size_t i = 0; i < c.z.size(); ++i) {
        auto slice = std::make_unique<SliceHeader>("slice" + std::to_string(i));
        slice->imagePosition[2] = c.z[i];
        slice->sliceThickness = c.thickness[std::min(i, c.thickness.size() - 1)];
        series.slices.push_back(std::move(slice));
    }
    return series;
}

// Positions as a scanner writes them and the reader decodes them: decimal text.
double fromText(const char* text) {
    return std::strtod(text, nullptr);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class SliceRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(SliceRunsTest, CutsTheSeriesIntoRuns) {
    const RunsCase& c = GetParam();
    const DicomSeries series = seriesOf(c);
    SliceRuns runs;
    findSliceRuns(series, runs);

    std::vector<RunShape> shapes;
    std::size_t expectedFirst = 0;
    for (const auto& run : runs) {
        // The runs follow each other without overlap or hole.
        EXPECT_EQ(run.first, expectedFirst);
        EXPECT_EQ(run.end - run.first, run.count);
        expectedFirst = run.end;
        shapes.push_back({run.count, run.missing});
    }
    EXPECT_EQ(expectedFirst, series.slices.size());
    EXPECT_EQ(shapes, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliceRunsTest,
    ::testing::Values(
        RunsCase{"OneSlice", {5}, {2}, {{1, 0}}},
        RunsCase{"StepsEqualToTheSpacing", {10, 8, 6, 4}, {2}, {{4, 0}}},
        RunsCase{"OneSliceMissingIsTwoSteps", {10, 8, 4, 2}, {2}, {{2, 2}, {2, 0}}},
        RunsCase{"RisingZFindsNoGap", {2, 4, 8, 10}, {2}, {{4, 0}}},
        RunsCase{"StepAndAHalf", {10, 8.5}, {1}, {{1, 1}, {1, 0}}},
        RunsCase{"ZeroSpacingCutsEveryFall", {10, 8, 8, 6}, {0}, {{1, 0}, {2, 0}, {1, 0}}},
        RunsCase{"NoImagePosition", {0, 0, 0}, {1.25}, {{3, 0}}},
        RunsCase{"OnlyTheFirstThicknessCounts", {10, 8, 6}, {5, 1}, {{3, 0}}},
        RunsCase{"ThreeRunsWithLongGaps", {40, 39, 30, 29, 28, 0}, {1}, {{2, 9}, {3, 28}, {1, 0}}},
        // Floating-point noise: 3.0 - 2.4 is 0.6000000000000001, no gap.
        RunsCase{"PositionsFromTextAreNoGap",
                 {fromText("3.0"), fromText("2.4"), fromText("1.8"), fromText("1.2"),
                  fromText("0.6"), fromText("0")},
                 {0.6},
                 {{6, 0}}},
        RunsCase{"NoiseAboveAWholeMultiple",
                 {fromText("3.0"), fromText("1.2"), fromText("0.6")},
                 {0.6},
                 {{1, 3}, {2, 0}}},
        RunsCase{"JustAboveTheSpacingIsAGap", {10, 10 - 1.0001}, {1}, {{1, 1}, {1, 0}}},
        RunsCase{"WithinTheAllowanceIsNoGap", {10, 10 - 1.0000001}, {1}, {{2, 0}}},
        RunsCase{
            "QuotientJustBelowThreeCountsThree", {10, 10 - 2.9999999999}, {1}, {{1, 3}, {1, 0}}},
        RunsCase{"QuotientWellBelowThreeCountsTwo", {10, 10 - 2.9999}, {1}, {{1, 2}, {1, 0}}},
        RunsCase{"NotANumberIsNoGap", {10, kNaN, 8}, {1}, {{3, 0}}},
        RunsCase{"InfiniteFallCountsZero", {kInf, 0}, {1}, {{1, 0}, {1, 0}}},
        RunsCase{"NegativeSpacingCountsZero", {10, 10, 12}, {-1}, {{1, 0}, {2, 0}}},
        RunsCase{"HugeQuotientSaturates",
                 {1e10, 0},
                 {1},
                 {{1, std::numeric_limits<std::uint32_t>::max()}, {1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpacingSteps, CountsWholeSpacings) {
    struct Case {
        double d, spacing;
        std::uint32_t steps;
    };
    for (const Case c : {Case{4, 2, 2}, Case{3.0 - 2.4, 0.6, 1}, Case{6, 2, 3}, Case{5.9, 2, 2},
                         Case{-4, 2, 0}, Case{4, -2, 0}, Case{4, 0, 0}, Case{kNaN, 1, 0},
                         Case{4294967295.0, 1, 4294967295u}, Case{1e20, 1, 4294967295u}}) {
        EXPECT_EQ(spacingSteps(c.d, c.spacing), c.steps) << c.d << " / " << c.spacing;
    }
}

TEST(FilledVolumeDepth, SumsSlicesAndFillBlocksWithoutWrapping) {
    constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(filledVolumeDepth({{0, 30, 30, 3}, {30, 31, 1, 1}, {31, 91, 60, 0}}), 95u);
    // Saturated gaps: more blocks than 32 bits count.
    EXPECT_EQ(filledVolumeDepth({{0, 1, 1, kMost}, {1, 2, 1, kMost}, {2, 3, 1, 0}}),
              2ull * kMost + 3);
}

}  // namespace
}  // namespace pelorin
