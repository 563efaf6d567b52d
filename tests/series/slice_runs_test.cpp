// Cutting an ordered series into runs where a step along the series' direction leaves slice
// positions empty, measured by the typical step (or, with fewer than three slices, the first
// slice's thickness) and rounded to whole steps, or where the series' steps grow.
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

// Axial slices at Image Positions (0, 0, z), without an orientation: n is (0, 0, 1).
DicomSeries seriesOf(const RunsCase& c) {
    DicomSeries series;
    for (std::size_t i = 0; i < c.z.size(); ++i) {
        auto slice = std::make_unique<SliceHeader>("slice" + std::to_string(i));
        slice->imagePosition[2] = c.z[i];
        slice->setPresent(presence::kImagePosition, true);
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
constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();

class SliceRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(SliceRunsTest, CutsTheSeriesIntoRuns) {
    const RunsCase& c = GetParam();
    const DicomSeries series = seriesOf(c);
    SliceRuns runs;
    findSliceRuns(series, seriesGeometry(series), runs);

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
        // One position empty: one fill block, not one per step of thickness.
        RunsCase{"OneSliceMissingIsOneAbsent", {10, 8, 4, 2}, {2}, {{2, 1}, {2, 0}}},
        RunsCase{"ThreeSlicesMissing", {0, -1, -5, -6}, {1}, {{2, 3}, {2, 0}}},
        // Feet first: z rises from the first slice to the last, and so does the series.
        RunsCase{"RisingSeriesWithAGap", {2, 4, 8, 10}, {2}, {{2, 1}, {2, 0}}},
        RunsCase{"AStepAgainstTheDirectionIsNoGap", {10, 12, 8, 6}, {2}, {{2, 1}, {2, 0}}},
        // MR with slice gaps: thickness 5, step 6.
        RunsCase{"TypicalStepAboveTheThickness", {0, -6, -12, -18}, {5}, {{4, 0}}},
        // Overlapping CT: thickness 1.25, step 0.625, one slice missing.
        RunsCase{"TypicalStepBelowTheThickness",
                 {0, -0.625, -1.25, -2.5, -3.125},
                 {1.25},
                 {{3, 1}, {2, 0}}},
        // The steps 2 and 4: their mean, 3, would hide the gap.
        RunsCase{"LowerMedianOfAnEvenCount", {10, 8, 4}, {99}, {{2, 1}, {1, 0}}},
        // 1.5 thicknesses is no whole multiple, and two slices have no typical step to change.
        RunsCase{"TwoSlicesUseTheThickness", {10, 8.5}, {1}, {{2, 0}}},
        RunsCase{"TwoSlicesTwoThicknessesApart", {10, 8}, {1}, {{1, 1}, {1, 0}}},
        RunsCase{"TwoSlicesWithinTheThickness", {0, -6}, {5}, {{2, 0}}},
        RunsCase{"OnlyTheFirstThicknessCounts", {10, 5}, {5, 1}, {{2, 0}}},
        // Half a step more is no gap but a longer step: a run of its own, no fill block.
        RunsCase{"HalfAStepBelowIsNoGap", {0, -1, -2, -3.49}, {1}, {{3, 0}, {1, 0}}},
        RunsCase{"HalfAStepRoundsUp", {0, -1, -2, -3.5}, {1}, {{3, 0}, {1, 0}}},
        RunsCase{"WithinATenthBelowTwoStepsIsAGap", {0, -1, -2, -3.91}, {1}, {{3, 1}, {1, 0}}},
        RunsCase{"WithinATenthAboveTwoStepsIsAGap", {0, -1, -2, -4.09}, {1}, {{3, 1}, {1, 0}}},
        RunsCase{
            "BeyondATenthOfTwoStepsChangesTheSpacing", {0, -1, -2, -3.85}, {1}, {{3, 0}, {1, 0}}},
        RunsCase{"WithinATenthOfOneStepIsNoCut", {0, -1, -2, -3.09}, {1}, {{4, 0}}},
        // A CT of 4 mm slices, then 7 mm ones: two runs, none missing; the 7 mm steps are the
        // second run's spacing.
        RunsCase{"SpacingGrowsFromFourToSeven",
                 {0, -4, -8, -12, -16, -23, -30, -37},
                 {4},
                 {{5, 0}, {3, 0}}},
        RunsCase{"AGapIsMeasuredByTheGrownSpacing",
                 {0, -4, -8, -12, -16, -20, -27, -34, -48, -55},
                 {4},
                 {{6, 0}, {2, 1}, {2, 0}}},
        // Positions of a few digits: the steps are near 1.25, the gap near 2.5.
        RunsCase{"JitterRoundsToWholeSteps",
                 {fromText("3.0001"), fromText("1.7499"), fromText("0.5"), fromText("-0.7501"),
                  fromText("-3.25")},
                 {1.25},
                 {{4, 1}, {1, 0}}},
        RunsCase{"PositionsFromTextAreNoGap",
                 {fromText("3.0"), fromText("2.4"), fromText("1.8"), fromText("1.2"),
                  fromText("0.6"), fromText("0")},
                 {0.6},
                 {{6, 0}}},
        RunsCase{"ThreeRunsWithLongGaps", {40, 39, 30, 29, 28, 0}, {1}, {{2, 8}, {3, 27}, {1, 0}}},
        RunsCase{"EqualPositionsAreNoGap", {0, 0, 0}, {1.25}, {{3, 0}}},
        RunsCase{"ZeroSpacingFindsNoGap", {10, 8}, {0}, {{2, 0}}},
        RunsCase{"NegativeSpacingFindsNoGap", {10, 5}, {-1}, {{2, 0}}},
        RunsCase{"NotANumberIsNoGap", {10, kNaN, 8, 6}, {1}, {{4, 0}}},
        RunsCase{"InfiniteStepIsNoGap", {kInf, 1, 0}, {1}, {{3, 0}}},
        RunsCase{"HugeStepSaturates", {1e10, 1, 0}, {1}, {{1, kMost}, {2, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AbsentSlices, RoundsTheStepToWholeSpacings) {
    struct Case {
        double d, spacing;
        std::uint32_t absent;
    };
    for (const Case c :
         {Case{2, 1, 1}, Case{1.49, 1, 0}, Case{1.5, 1, 1}, Case{3, 1, 2}, Case{3.0 - 2.4, 0.6, 0},
          Case{1.2 - 0.0, 0.6, 1}, Case{-4, 1, 0}, Case{0, 1, 0}, Case{4, 0, 0}, Case{4, -1, 0},
          Case{kNaN, 1, 0}, Case{kInf, 1, 0}, Case{4, kInf, 0}, Case{4, kNaN, 0},
          Case{4294967295.0, 1, 4294967294u}, Case{4294967296.0, 1, kMost}, Case{1e20, 1, kMost}}) {
        EXPECT_EQ(absentSlices(c.d, c.spacing), c.absent) << c.d << " / " << c.spacing;
    }
}

TEST(StepKind, AGapIsAWholeMultipleAndAnyOtherLongStepChangesTheSpacing) {
    struct Case {
        double d, spacing;
        std::uint32_t absent;
        bool changesSpacing;
    };
    for (const Case c : {Case{1, 1, 0, false}, Case{1.1, 1, 0, false}, Case{1.11, 1, 0, true},
                         Case{1.9, 1, 1, false}, Case{2.1, 1, 1, false}, Case{2.11, 1, 0, true},
                         Case{4 - 0.39, 4, 0, false}, Case{3.0 * 0.625, 0.625, 2, false},
                         Case{7, 4, 0, true}, Case{1e10, 1, kMost, false}, Case{-5, 1, 0, false},
                         Case{0, 1, 0, false}, Case{kNaN, 1, 0, false}, Case{kInf, 1, 0, false},
                         Case{5, 0, 0, false}, Case{5, -1, 0, false}, Case{5, kNaN, 0, false}}) {
        const StepKind kind = stepKind(c.d, c.spacing);
        EXPECT_EQ(kind.absent, c.absent) << c.d << " / " << c.spacing;
        EXPECT_EQ(kind.changesSpacing, c.changesSpacing) << c.d << " / " << c.spacing;
    }
}

TEST(FilledVolumeDepth, SumsSlicesAndFillBlocksWithoutWrapping) {
    EXPECT_EQ(filledVolumeDepth({{0, 30, 30, 3}, {30, 31, 1, 1}, {31, 91, 60, 0}}), 95u);
    // Saturated gaps: more blocks than 32 bits count.
    EXPECT_EQ(filledVolumeDepth({{0, 1, 1, kMost}, {1, 2, 1, kMost}, {2, 3, 1, 0}}),
              2ull * kMost + 3);
}

}  // namespace
}  // namespace pelorin
